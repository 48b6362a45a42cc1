/*
 * Paints the enlarged picture over its parent and closes it again. The model decides what shows:
 * refresh copies the expanded shot's picture and label into the widget, and painting works from
 * those copies alone. A click or Esc does not hide the widget directly but clears the model's
 * expanded shot, so the hiding happens in the next refresh.
 */
#include "prompts/view/EnhancePreview.h"

#include "prompts/EnhanceContent.h"
#include "prompts/EnhanceModel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

constexpr int kMargin = 40;
constexpr int kGap = 8;

QFont previewFont(QFont font, qreal by)
{
    font.setPointSizeF(font.pointSizeF() * by);
    return font;
}

// At most two lines of `text` in `width`, the second cut with an ellipsis.
QStringList twoLines(const QString& text, const QFont& font, qreal width)
{
    // Breaks the text by hand, so that the number of lines can be capped before anything is drawn.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    // One more line is asked for after the loop: if it is valid, text is left over and the last
    // line kept needs the ellipsis.
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (more && !lines.isEmpty())
        lines.last() = QFontMetrics(font).elidedText(lines.last() + QStringLiteral("…"), Qt::ElideRight, int(width));
    for (QString& line : lines) line = line.trimmed();
    return lines;
}

}  // namespace

EnhancePreview::EnhancePreview(EnhanceModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    hide();
}

void EnhancePreview::refresh()
{
    std::optional<QUuid> id = m_model.expanded();
    const std::optional<int> n = id ? m_model.number(*id) : std::nullopt;
    // An expanded id whose shot has left the list has no number, and counts as nothing expanded.
    if (!n) id.reset();
    if (!id) {
        m_shown.reset();
        m_picture = QImage();
        if (isVisible()) hide();
        return;
    }
    // Numbers start at 1 and the list at 0, so picture 3 is at index 2.
    const EnhanceShot& shot = m_model.shots()[*n - 1];
    // The PNG is decoded only when another shot is shown. The label below is made anew each time,
    // since the note or the number can change under the same id.
    if (m_shown != id) {
        m_shown = id;
        m_picture = QImage();
        m_picture.loadFromData(shot.png);
    }
    m_label = EnhanceContent::previewLabel(*n, shot.note);
    if (parentWidget()) setGeometry(parentWidget()->rect());
    // Focus is taken only on appearing, so that Esc arrives here; later refreshes leave the focus
    // where it is.
    if (!isVisible()) {
        show();
        raise();
        setFocus();
    }
    update();
}

void EnhancePreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), QColor(0, 0, 0, 140));

    const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QFont labelFont = previewFont(font(), 0.95), hintFont = previewFont(font(), 0.85);
    const QStringList lines = twoLines(m_label, labelFont, area.width());
    const QFontMetricsF lm(labelFont), hm(hintFont);
    const qreal textHeight = lines.size() * lm.lineSpacing() + kGap + hm.lineSpacing();
    QSizeF picture;
    if (!m_picture.isNull()) {
        // In an 820 × 520 panel the area is 740 × 440. With 48 points of text, 384 remain for the
        // picture, and 1600 × 1000 becomes 614.4 × 384. The floor of zero leaves a very low panel
        // with the text alone.
        const QSizeF room(area.width(), std::max<qreal>(0, area.height() - textHeight - kGap));
        picture = QSizeF(m_picture.size()).scaled(room, Qt::KeepAspectRatio);
    }
    const qreal total = (picture.isEmpty() ? 0 : picture.height() + kGap) + textHeight;
    qreal y = area.top() + (area.height() - total) / 2;
    if (!picture.isEmpty()) {
        const QRectF target(area.left() + (area.width() - picture.width()) / 2, y, picture.width(), picture.height());
        // The shadow is six stacked rounded rectangles of alpha 14 each, from 12 points out down
        // to 2, so it darkens towards the picture. The extra 4 points shift it downwards.
        for (int i = 6; i > 0; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 84 / 6));
            p.drawRoundedRect(target.adjusted(-i * 2, -i * 2 + 4, i * 2, i * 2 + 4), 10 + i * 2, 10 + i * 2);
        }
        QPainterPath clip;
        clip.addRoundedRect(target, 10, 10);
        p.save();
        p.setClipPath(clip);
        p.drawImage(target, m_picture);
        p.restore();
        y += picture.height() + kGap;
    }
    p.setPen(Qt::white);
    p.setFont(labelFont);
    for (const QString& line : lines) {
        p.drawText(QRectF(area.left(), y, area.width(), lm.lineSpacing()), Qt::AlignHCenter | Qt::AlignTop, line);
        y += lm.lineSpacing();
    }
    y += kGap;
    p.setPen(QColor(255, 255, 255, 153));
    p.setFont(hintFont);
    p.drawText(QRectF(area.left(), y, area.width(), hm.lineSpacing()), Qt::AlignHCenter | Qt::AlignTop, EnhanceContent::closeHint());
}

void EnhancePreview::mouseReleaseEvent(QMouseEvent*)
{
    m_model.setExpanded(std::nullopt);
}

void EnhancePreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_model.setExpanded(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}
