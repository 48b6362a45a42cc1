/*
 * A button that shows the label of its current value and opens a menu of the options. A menu
 * choice goes to the pick callback and leaves the value alone, so the owner has to call setValue()
 * for the face to change. The size hint comes from the widest text the face may show, and is
 * announced again to the layout when the value or the font changes.
 */
#include "fleet/view/PopUp.h"

#include "app/Palette.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

// The face: 8 on the leading side, 3 on the trailing side and at top and
// bottom; 6 between the label and the 16-point chevron tile.
constexpr int leading = 8;
constexpr int trailing = 3;
constexpr int verticalPad = 3;
constexpr int popSpacing = 6;
constexpr int tile = 16;

}  // namespace

// The label callback must be callable, as shown() uses it from here on; the pick callback may be
// empty.
PopUp::PopUp(QString value, QList<Option> options, std::function<QString(const QString&)> label, QStringList sizedBy,
             std::function<void(const QString&)> pick, QWidget* parent)
    : QAbstractButton(parent),
      m_value(std::move(value)),
      m_options(std::move(options)),
      m_label(std::move(label)),
      m_sizedBy(std::move(sizedBy)),
      m_pick(std::move(pick)),
      m_menu(new QMenu(this)),
      m_chevron(QStringLiteral("chevron.up.chevron.down"))
{
    setObjectName(QStringLiteral("popUp"));
    setCursor(Qt::ArrowCursor);
    // Layouts then keep to sizeHint(), with no stretching or squeezing.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover, true);
    setAccessibleName(shown());
    // The menu is filled once. Its entries carry the option's own label, while the face gets its
    // text from m_label. The id is copied into the handler.
    for (const Option& option : std::as_const(m_options))
        m_menu->addAction(option.second, this, [this, id = option.first] {
            if (m_pick) m_pick(id);
        });
    connect(this, &QAbstractButton::clicked, this, &PopUp::open);
}

void PopUp::setValue(const QString& value)
{
    if (value == m_value) return;
    m_value = value;
    setAccessibleName(shown());
    // A value outside the options may be wider than what they reserve.
    updateGeometry();
    update();
}

QStringList PopUp::reserved() const
{
    QStringList out;
    // Measures the text as the face would show it, which may differ from the menu's entry.
    for (const Option& option : m_options) out << m_label(option.first);
    out << m_sizedBy;
    return out;
}

int PopUp::textWidth() const
{
    const QFontMetrics metrics(font());
    // Starts from the current text, as the value may be none of the options.
    int widest = metrics.horizontalAdvance(shown());
    for (const QString& text : reserved()) widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}

QSize PopUp::sizeHint() const
{
    // The taller of text and chevron tile sets the height. With text 15 high and 80 wide the hint
    // is 8 + 80 + 6 + 16 + 3 = 113 by 3 + 16 + 3 = 22.
    const int height = std::max(QFontMetrics(font()).height(), tile);
    return {leading + textWidth() + popSpacing + tile + trailing, verticalPad + height + verticalPad};
}

void PopUp::open()
{
    // Opens at the button's lower left corner; popup() wants screen coordinates and returns
    // without waiting for a choice.
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

void PopUp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = Palette::secondary(Palette::tone(palette()));
    const QRectF face = rect();
    if (m_hover) {
        QColor fill = secondary;
        fill.setAlphaF(0.14);
        QPainterPath shape;
        shape.addRoundedRect(face, 6, 6);
        p.fillPath(shape, fill);
    }
    const QRectF chevron(face.right() + 1 - trailing - tile, face.center().y() - tile / 2.0, tile, tile);
    // Under the pointer the whole face is tinted, otherwise just the tile behind the chevron, so
    // the two fills never overlap.
    if (!m_hover) {
        QColor fill = secondary;
        fill.setAlphaF(0.12);
        QPainterPath shape;
        shape.addRoundedRect(chevron, 4, 4);
        p.fillPath(shape, fill);
    }
    // The symbol at about the size of 9-point type.
    m_chevron.paint(&p, chevron.adjusted(4, 3.5, -4, -3.5), secondary);
    // The label sits at the trailing edge of the room the widest text reserves.
    const QRectF text(leading, 0, chevron.left() - popSpacing - leading, face.height());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, shown());
}

void PopUp::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hover = true;
    update();
}

void PopUp::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hover = false;
    update();
}

void PopUp::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // The reserved width is measured in the button's font, so a new font makes the old hint wrong.
    if (event->type() == QEvent::FontChange) updateGeometry();
}
