/*
 * Provides the capsule button and the round back button, both painted by hand on QAbstractButton.
 * PillButton takes its opacity and colours from static functions that need no widget, and
 * paintEvent applies them to the button's current state.
 */
#include "profiles/view/PillStyle.h"

#include "app/Palette.h"
#include "profiles/view/Tints.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

using Tints::faded;

QFont pillFont(const QFont& base)
{
    QFont f = base;
    // Size and weight are fixed here; the family and the rest come from the base font.
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    return f;
}

// The back button's face: a chevron on a soft circle.
class BackButton final : public QAbstractButton {
public:
    explicit BackButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(30, 30);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Back"));
        setAccessibleName(QStringLiteral("Back"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The quaternary label colour: the text colour at a fifth, softened further.
        const QColor text = palette().color(QPalette::WindowText);
        p.setPen(Qt::NoPen);
        // The two factors multiply to an alpha of 0.108.
        p.setBrush(faded(text, 0.18 * 0.6));
        p.drawEllipse(QRectF(rect()));
        // A 14-point symbol at 8 is centred in the 30-point button: 8 + 14 + 8.
        Symbols::paint(&p, QRectF(8, 8, 14, 14), QStringLiteral("chevron.left"), text);
    }
};

}  // namespace

qreal PillButton::opacity(bool enabled, bool pressed)
{
    // Tested first, so a disabled button stays at 0.4 even when pressed.
    if (!enabled) return 0.4;
    return pressed ? 0.75 : 1.0;
}

QColor PillButton::fillColor(bool filled, const QPalette& palette)
{
    return filled ? palette.color(QPalette::Highlight) : faded(Palette::secondary(Palette::tone(palette)), 0.14);
}

QColor PillButton::textColor(bool filled, const QPalette& palette)
{
    return filled ? QColor(Qt::white) : palette.color(QPalette::Highlight);
}

PillButton::PillButton(const QString& label, bool filled, QWidget* parent) : QAbstractButton(parent), m_filled(filled)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // Set on the widget itself, so sizeHint measures with the font that paintEvent draws with.
    setFont(pillFont(font()));
}

QSize PillButton::sizeHint() const
{
    // A label 50.3 wide is rounded up to 51 and gets 14 on each side, which makes 79.
    return {int(qCeil(QFontMetricsF(font()).horizontalAdvance(text()))) + 28, pillHeight};
}

void PillButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity(isEnabled(), isDown()));
    // The capsule keeps its height in a taller widget and is centred: at a height of 40 it starts
    // at 6.
    const QRectF r(0, (height() - pillHeight) / 2.0, width(), pillHeight);
    QPainterPath capsule;
    capsule.addRoundedRect(r, pillHeight / 2.0, pillHeight / 2.0);
    p.fillPath(capsule, fillColor(m_filled, palette()));
    p.setPen(textColor(m_filled, palette()));
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter, text());
}

QAbstractButton* backButton(std::function<void()> action, QWidget* parent)
{
    auto* button = new BackButton(parent);
    // The action is moved into the connection and lives as long as the button, which the parent
    // owns. An empty action makes the click do nothing.
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}
