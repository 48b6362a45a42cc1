/*
 * Draws the attached pictures as a scrolling list of rows, or a hint while there are none. Each
 * row holds a thumbnail, a note field and a remove button, and reports to the model under the
 * shot's id, so renumbering never misdirects an edit. The model owns the hovered and expanded
 * shots; thumbnails write them there and repaint when it changes. Rows are brought in line with
 * the model by refresh(), which nothing here connects to the model's signal, so the owner has to
 * call it after the shots change.
 */
#include "prompts/view/EnhancePictures.h"

#include "prompts/EnhanceContent.h"
#include "prompts/EnhanceModel.h"
#include "prompts/view/EnhanceField.h"
#include "ui/Panel.h"
#include "ui/Symbols.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QColor halfBase(const QPalette& palette)
{
    QColor c = palette.color(QPalette::Base);
    c.setAlphaF(0.5f);
    return c;
}

QColor secondary(const QPalette& palette)
{
    QColor c = palette.color(QPalette::WindowText);
    c.setAlphaF(0.6f);
    return c;
}

// Expects a font sized in points: pointSizeF() is -1 for one sized in pixels, and scaling that
// gives no usable size.
QFont scaled(QFont font, qreal by, bool semibold = false)
{
    font.setPointSizeF(font.pointSizeF() * by);
    if (semibold) font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

EnhanceThumb::EnhanceThumb(EnhanceModel& model, const EnhanceShot& shot, QWidget* parent)
    : QWidget(parent), m_model(model), m_id(shot.id)
{
    setFixedSize(kSize);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Decoded once: the picture of a shot never changes.
    m_picture.loadFromData(shot.png);
    // Repaints on any model change, because the hover state that the painting reads is kept there
    // and not in the widget.
    connect(&model, &EnhanceModel::changed, this, qOverload<>(&QWidget::update));
}

// The number is the shot's place in the list, counted from 1, and shifts when an earlier shot is
// removed. The early return spares a repaint on each refresh that leaves it alone.
void EnhanceThumb::setNumber(int n)
{
    if (n == m_n) return;
    m_n = n;
    setToolTip(EnhanceContent::showBig(n));
    update();
}

void EnhanceThumb::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    // Everything painted after this, the hover shade and badge included, is cut to the rounded
    // corners.
    p.setClipPath(clip);
    if (!m_picture.isNull()) {
        // Scaled to fill and cropped to the box.
        const QSizeF fill = QSizeF(m_picture.size()).scaled(QSizeF(kSize), Qt::KeepAspectRatioByExpanding);
        // Half the difference centres the picture, and goes negative on the side that overflows.
        // In a box of 100 by 50, a square picture grows to 100 by 100 and starts at y = -25, so
        // equal strips are cut from top and bottom.
        const QRectF target((kSize.width() - fill.width()) / 2, (kSize.height() - fill.height()) / 2, fill.width(), fill.height());
        p.drawImage(target, m_picture);
    }
    if (m_model.hovering() == m_id) {
        p.fillRect(rect(), QColor(0, 0, 0, 64));
        const QRectF glyph(kSize.width() / 2.0 - 11, kSize.height() / 2.0 - 11, 22, 22);
        // A dark copy one point lower serves as a shadow, keeping the white glyph visible on pale
        // pictures.
        Symbols::paint(&p, glyph.translated(0, 1), QStringLiteral("plus.magnifyingglass"), QColor(0, 0, 0, 84));
        Symbols::paint(&p, glyph, QStringLiteral("plus.magnifyingglass"), Qt::white);
    }
    const QString badge = EnhanceContent::badge(m_n);
    p.setFont(scaled(font(), 0.85, true));
    const QFontMetrics fm(p.font());
    const QSizeF size(fm.horizontalAdvance(badge) + 10, fm.height() + 4);
    // Sits 4 points in from the left and bottom edges and grows with the text, so a two-digit
    // number still fits.
    const QRectF box(4, kSize.height() - 4 - size.height(), size.width(), size.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 140));
    p.drawRoundedRect(box, 4, 4);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, badge);
}

void EnhanceThumb::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on release inside the box, so a press can still be called off by dragging away before
    // letting go.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // Toggles: a click on the expanded shot collapses it, and a click on another moves the
    // expansion there.
    m_model.setExpanded(m_model.expanded() == m_id ? std::nullopt : std::optional(m_id));
}

void EnhanceThumb::enterEvent(QEnterEvent*)
{
    m_model.setHovering(m_id);
}

void EnhanceThumb::leaveEvent(QEvent*)
{
    // Another thumbnail may have taken it already.
    if (m_model.hovering() == m_id) m_model.setHovering(std::nullopt);
}

EnhanceRow::EnhanceRow(EnhanceModel& model, const EnhanceShot& shot, QWidget* parent)
    : QWidget(parent), m_model(model), m_id(shot.id)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_thumb = new EnhanceThumb(model, shot, this);
    layout->addWidget(m_thumb, 0, Qt::AlignTop);
    EnhanceField::Look look;
    look.inset = 4;
    look.radius = 6;
    look.placeholderAt = {9, 4};
    look.outline = true;
    // Starts without a placeholder; follow() supplies it once the row's number is known, and the
    // field takes its accessible name from it.
    m_note = new EnhanceField(QString(), look, this);
    m_note->setFixedHeight(80);
    layout->addWidget(m_note, 1, Qt::AlignTop);
    m_remove = new QToolButton(this);
    m_remove->setAutoRaise(true);
    m_remove->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"), secondary(palette()), 16));
    m_remove->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    layout->addWidget(m_remove, 0, Qt::AlignTop);

    // Typing goes to the model at once. When a refresh brings the same text back through follow(),
    // the field ignores it and the cursor stays put.
    connect(m_note, &EnhanceField::edited, this, [this](const QString& text) { m_model.setNote(m_id, text); });
    connect(m_remove, &QToolButton::clicked, this, [this] { m_model.remove(m_id); });
}

// Brings the row up to date with its shot and its place n, counted from 1. It runs for every row
// on each refresh, old and new alike.
void EnhanceRow::follow(const EnhanceShot& shot, int n)
{
    m_thumb->setNumber(n);
    m_note->setPlaceholder(EnhanceContent::notePlaceholder(n));
    m_note->setText(shot.note);
    const QString tip = EnhanceContent::removeTip(n);
    if (m_remove->toolTip() != tip) m_remove->setToolTip(tip);
    m_remove->setAccessibleName(QStringLiteral("Remove picture ") + QString::number(n));  // its face is a cross
}

EnhancePictures::EnhancePictures(EnhanceModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_hintBox = new QWidget(this);
    auto* hintLayout = new QVBoxLayout(m_hintBox);
    hintLayout->setContentsMargins(10, 10, 10, 10);
    m_hint = new QLabel(m_hintBox);
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_hint->setMinimumHeight(70);
    m_hint->setFont(scaled(font(), 0.95));
    QPalette p = m_hint->palette();
    p.setColor(QPalette::WindowText, secondary(palette()));
    m_hint->setPalette(p);
    hintLayout->addWidget(m_hint);
    layout->addWidget(m_hintBox);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);  // the pictures' buttons take the keyboard
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    m_list = new QVBoxLayout(inner);
    m_list->setContentsMargins(8, 8, 8, 8);
    m_list->setSpacing(8);
    // The stretch stays last, since rows are inserted before it; it takes the spare height and
    // keeps a short list at the top.
    m_list->addStretch(1);
    m_scroll->setWidget(inner);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    layout->addWidget(m_scroll, 1);
    // Item 2 of this layout, after the hint and the scroll area; refresh() addresses it by that
    // index.
    layout->addStretch(0);
    // Puts the hint and the list in a consistent state before the first showing; the real keys
    // label comes with a later call.
    refresh(QString());
}

// Matches the rows to the model's shots by id instead of rebuilding them, so a note being typed
// keeps its field, cursor and focus.
void EnhancePictures::refresh(const QString& keysLabel)
{
    const QList<EnhanceShot>& shots = m_model.shots();
    const bool none = shots.isEmpty();
    const QString hint = EnhanceContent::hint(keysLabel);
    if (m_hint->text() != hint) m_hint->setText(hint);
    m_hintBox->setVisible(none);
    m_scroll->setVisible(!none);
    // Without pictures the trailing stretch takes the free height and holds the hint at the top;
    // with pictures it gives way, so the scroll area gets the space.
    static_cast<QVBoxLayout*>(layout())->setStretch(2, none ? 1 : 0);

    QList<QUuid> order;
    for (const EnhanceShot& shot : shots) order << shot.id;
    // Rows of removed shots go; new shots get rows; the rest stay as they are.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (order.contains(it.key())) {
            ++it;
            continue;
        }
        // Later: the row's own remove button may be what is running now.
        EnhanceRow* gone = it.value();
        m_list->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
        // Erasing returns the next iterator; the old one is no longer valid.
        it = m_rows.erase(it);
    }
    for (int i = 0; i < shots.size(); ++i) {
        // Looking up a missing id inserts a null pointer, and the reference lets the next line
        // fill that same entry.
        EnhanceRow*& row = m_rows[shots[i].id];
        if (!row) row = new EnhanceRow(m_model, shots[i], m_scroll->widget());
        row->follow(shots[i], i + 1);
    }
    // Rows are moved only when the sequence differs. Removing the second of three shots leaves two
    // ids against three, so both remaining rows are taken out and put back at 0 and 1; an edited
    // note leaves the layout untouched.
    if (order != m_order) {
        for (const QUuid& id : order) m_list->removeWidget(m_rows.value(id));
        for (int i = 0; i < order.size(); ++i) m_list->insertWidget(i, m_rows.value(order[i]));
        m_order = order;
    }
    // The background is painted behind either the hint or the list, so it has to be redrawn when
    // one replaces the other.
    update();
}

bool EnhancePictures::showsHint() const { return m_model.shots().isEmpty(); }
QString EnhancePictures::hintText() const { return m_hint->text(); }

// Top to bottom as of the last refresh(), which keeps m_order and m_rows in step.
QList<EnhanceRow*> EnhancePictures::rows() const
{
    QList<EnhanceRow*> out;
    for (const QUuid& id : m_order) out << m_rows.value(id);
    return out;
}

void EnhancePictures::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Follows whichever of the two is showing, by the same test that refresh() uses for their
    // visibility.
    const QRect box = m_model.shots().isEmpty() ? m_hintBox->geometry() : m_scroll->geometry();
    Panel::paint(p, QRectF(box), 8, halfBase(palette()));
}
