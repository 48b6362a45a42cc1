/*
 * Shows one capsule of text at a time and closes it after a delay. show() closes the notice held
 * in current(), places and stores a new one, then starts a one-shot timer that closes it. Each
 * timer remembers its own notice, so one left over from a replaced notice does nothing but delete
 * itself.
 */
#include "ui/Notice.h"

#include "app/Palette.h"
#include "ui/FloatingWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {

QPointer<Notice>& current()
{
    static QPointer<Notice> p;
    return p;
}

constexpr int padX = 16;
constexpr int padY = 10;
constexpr int belowTop = 24;
constexpr FloatingWindow::Style kStyle{.outsideManager = true, .translucent = true};

}  // namespace

Notice::Notice(const QString& text)
    : QWidget(nullptr, FloatingWindow::flags(kStyle)), m_text(text)
{
    FloatingWindow::prepare(this, kStyle);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(calloutFont());
    // The size is fixed from the font just set, so setFont() has to come first. Text 100 wide and
    // 16 high gives 132 by 36.
    setFixedSize(fittingSize(text, font()));
    setObjectName(QStringLiteral("notice"));
}

QFont Notice::calloutFont()
{
    QFont f = QApplication::font();
    f.setPointSizeF(f.pointSizeF() * 1.1);
    f.setWeight(QFont::Medium);
    return f;
}

QSize Notice::fittingSize(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(text) + 2 * padX, metrics.height() + 2 * padY};
}

void Notice::show(const QString& text, double seconds)
{
    if (Notice* old = current().data()) old->close();
    auto* notice = new Notice(text);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred across the available area: with a left edge of 0 and a width of 1920, a notice
        // 132 wide starts at 959 - 66 = 893.
        notice->move(area.center().x() - notice->width() / 2, area.top() + belowTop);
    }
    current() = notice;
    FloatingWindow::show(notice);
    // Owned by the application, not the notice: the close must find out whether
    // this notice is still the one shown.
    auto* close = new QTimer(QCoreApplication::instance());
    close->setObjectName(QStringLiteral("notice-close"));
    close->setSingleShot(true);
    QObject::connect(close, &QTimer::timeout, close, [close, shown = QPointer<Notice>(notice)] {
        close->deleteLater();
        if (shown && current() == shown) {
            shown->close();
            // Cleared by hand, since a widget that deletes itself on close goes only later and
            // panel() would still return it until then.
            current() = nullptr;
        }
    });
    // 1.5 seconds becomes 1500 ms; a negative time counts as 0.
    close->start(qMax(0, qRound(seconds * 1000)));
}

Notice* Notice::panel()
{
    return current().data();
}

void Notice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a unit in on each side, so the one-wide outline stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    // A translucent material: the window colour mostly opaque, with a hairline.
    QColor fill = Palette::background();
    fill.setAlphaF(0.92);
    p.fillPath(capsule, fill);
    p.setPen(QPen(Palette::edge(), 1));
    p.drawPath(capsule);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}
