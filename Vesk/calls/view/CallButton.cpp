/*
 * Offers audio and video calls from one round phone button and reports a failed call in a bubble
 * below it. The menu items start the call through AgentCall; its changed signal then runs
 * follow(), which hides the button for its own chat and clears the note. Its failed signal runs
 * showProblem(), which places the note and starts the timer that takes it away.
 */
#include "calls/view/CallButton.h"

#include "app/Palette.h"
#include "calls/AgentCall.h"
#include "ui/Symbols.h"
#include "ui/ClosureMenuItem.h"
#include "ui/PaletteFollow.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <algorithm>

CallButton::CallButton(const ChatID& id, const QString& title, AgentStore& store, AgentCall& call, QWidget* parent)
    : QToolButton(parent), m_id(id), m_store(store), m_call(call), m_menu(new QMenu(this)), m_note(new QLabel(this))
{
    // A bubble that takes no focus and no clicks from the window under it.
    m_note->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    m_note->setWordWrap(true);
    m_note->setMaximumWidth(320);
    m_note->setMargin(8);
    m_note->setObjectName(QStringLiteral("callProblem"));
    m_note->setStyleSheet(QStringLiteral("QLabel#callProblem { background: palette(tool-tip-base); color: palette(tool-tip-text); "
                                         "border: 1px solid palette(mid); border-radius: 6px; }"));
    // The note is a window of its own, so its clicks reach the button through this filter.
    m_note->installEventFilter(this);
    m_note->hide();
    m_noteTime.setSingleShot(true);
    connect(&m_noteTime, &QTimer::timeout, m_note, &QWidget::hide);
    connect(&m_call, &AgentCall::failed, this, &CallButton::showProblem);
    setFixedSize(30, 30);
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_menu->addAction(new ClosureMenuItem(QStringLiteral("Audio Call"), QStringLiteral("phone"), [this] {
        m_call.start(m_id, m_store, false, false);
    }, m_menu));
    auto* video = new ClosureMenuItem(QStringLiteral("Video Call"), QString(), [this] {
        m_call.start(m_id, m_store, true, false);
    }, m_menu);
    // In the grey of the appearance of the moment, light or dark.
    PaletteFollow::follow(this, [this, video] {
        video->setIcon(Symbols::icon(QStringLiteral("video"), Palette::secondary(Palette::tone(palette())), 16));
    });
    video->setIconVisibleInMenu(true);
    m_menu->addAction(video);
    setMenu(m_menu);
    setTitle(title);
    connect(&m_call, &AgentCall::changed, this, &CallButton::follow);
    // No signal has come yet, so the first visibility is set by hand.
    follow();
}

QString CallButton::tip(const QString& title)
{
    return QStringLiteral("Call ") + title + QStringLiteral(": talk out loud, all on this computer");
}

void CallButton::setTitle(const QString& title)
{
    setToolTip(tip(title));
setAccessibleName(QStringLiteral("Call ") + title);
}

void CallButton::setCallable(bool callable)
{
    m_callable = callable;
    follow();
}

void CallButton::follow()
{
    // The call bar stands in for the button while this chat is on a call.
    setHidden(!m_callable || m_call.chat() == m_id);
    // A call of any chat clears the note, not just one of this chat.
    if (m_call.chat()) {
        m_noteTime.stop();
        m_note->hide();
    }
}

void CallButton::showProblem(const ChatID& chat, const QString& problem)
{
    if (chat != m_id || !isVisible()) return;
    m_note->setText(problem);
    m_note->adjustSize();
    // Under the button, its right edge with the button's, inside the screen.
    QPoint at = mapToGlobal(QPoint(width() - m_note->width(), height() + 4));
    if (const QScreen* s = screen()) {
        const QRect room = s->availableGeometry();
        // The right bound is the last x at which the note still fits: in a room from 0 to 1919 a
        // note 320 wide goes no further than 1599. Should the note be wider than the room,
        // std::max lifts the bound to the left edge, because std::clamp needs its low bound not to
        // exceed the high one.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - m_note->width())));
    }
    m_note->move(at);
    m_note->show();
    // Starting again while it runs gives a second problem its full time.
    m_noteTime.start(noteMs);
}

bool CallButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_note && event->type() == QEvent::MouseButtonPress) {
        m_noteTime.stop();
        m_note->hide();
        return true;
    }
    return QToolButton::eventFilter(watched, event);
}

void CallButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor disc = Palette::secondary();
    // The grey is thinned to 0.108 of its own alpha, so the disc stays a faint ground for the
    // symbol.
    disc.setAlphaF(float(disc.alphaF() * 0.18 * 0.6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(QRectF(rect()));
    Symbols::paint(&painter, QRectF(8, 8, 14, 14), QStringLiteral("phone"), Palette::secondary());
}
