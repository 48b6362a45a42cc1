/*
 * Draws a capsule holding a play and a stop button and derives their look from three flags. Clicks
 * only call the functions given to the constructor; the buttons and the ring change when the owner
 * calls setState(). That call sets the enabled states first, since restyle() picks the icon
 * colours from them, and then asks for the repaint in which paintEvent() draws the ring.
 */
#include "hub/view/RunControl.h"

#include "app/Palette.h"
#include "ui/Symbols.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

// The paused case is tested first, so with running true and canRun false the text is the paused
// one, not "Running". `watch` only changes the wording when play can be pressed.
QString RunControl::playHelp(bool running, bool canRun, bool watch)
{
    if (!canRun) return QStringLiteral("Paused. Turn it on in its settings (click the status line) to run it");
    if (running) return QStringLiteral("Running");
    return watch ? QStringLiteral("Check now") : QStringLiteral("Run now");
}

QString RunControl::stopHelp(bool running)
{
    return running ? QStringLiteral("Stop the run in progress") : QStringLiteral("Nothing running");
}

RunControl::RunControl(std::function<void()> run, std::function<void()> stop, QWidget* parent) : QWidget(parent)
{
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(2, 0, 2, 0);
    h->setSpacing(0);
    auto button = [](const QString& name) {
        auto* b = new QToolButton;
        b->setObjectName(name);
        b->setAutoRaise(true);
        b->setFixedSize(30, 22);
        b->setIconSize(QSize(12, 12));
        return b;
    };
    m_play = button(QStringLiteral("play"));
    m_stop = button(QStringLiteral("stop"));
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(14);
    h->addWidget(m_play);
    h->addWidget(line);
    h->addWidget(m_stop);
    connect(m_play, &QToolButton::clicked, this, [run] { if (run) run(); });
    connect(m_stop, &QToolButton::clicked, this, [stop] { if (stop) stop(); });
    setState(false, true, false);
}

void RunControl::setState(bool running, bool canRun, bool watch)
{
    m_running = running;
    m_canRun = canRun;
    m_watch = watch;
    // Stop depends on running alone, so a run can be ended even when starting another isn't
    // allowed.
    m_play->setEnabled(!running && canRun);
    m_stop->setEnabled(running);
    m_play->setToolTip(playHelp(running, canRun, watch));
    m_stop->setToolTip(stopHelp(running));
    // Heard by what they do; the tooltip, which says why one is off, is their description.
    m_play->setAccessibleName(watch ? QStringLiteral("Check now") : QStringLiteral("Run now"));
    m_stop->setAccessibleName(QStringLiteral("Stop"));
    restyle();
    update();
}

void RunControl::restyle()
{
    const Palette::Tone tone = Palette::tone(palette());
    const QColor on = palette().color(QPalette::ButtonText);
    const QColor off = Palette::secondary(tone);
    m_play->setIcon(Symbols::icon(QStringLiteral("play.fill"), m_play->isEnabled() ? on : off, 12));
    m_stop->setIcon(Symbols::icon(QStringLiteral("stop.fill"), m_stop->isEnabled() ? on : off, 12));
}

void RunControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The icons are made in a given colour and don't follow the palette by themselves, so a new
    // palette needs new icons.
    if (event->type() == QEvent::PaletteChange) restyle();
}

void RunControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the 1-pixel ring, which is centred on this edge, inside
    // the widget. A height of 22 leaves 21 and so a radius of 10.5, which makes the ends half
    // circles.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2;
    QColor fill = Palette::secondary(Palette::tone(palette()));
    fill.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    if (m_running) {
        QColor edge = Palette::working(Palette::tone(palette()));
        edge.setAlphaF(0.7);
        p.setPen(QPen(edge, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, radius, radius);
    }
}
