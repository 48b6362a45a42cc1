/*
 * Keeps the whole text in m_text and hands QLabel just the lines to show. A new text, a resize or
 * a font change runs showLines, which breaks the text for the current width through clamp and sets
 * the result joined by newlines. heightForWidth counts the lines of that same clamp, so the height
 * a layout grants matches what is drawn. QLabel's own wrapping stays off, since the breaks are
 * already in the text it gets.
 */
#include "ui/ClampedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextLayout>
#include <algorithm>

// At least 1, because clamp compares its line count with most - 1: for 0 that would be -1, which
// no count equals, and the text would run on without limit.
ClampedLabel::ClampedLabel(int most, const QString& text, QWidget* parent) : QLabel(parent), m_most(std::max(1, most))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFullText(text);
}

void ClampedLabel::setFullText(const QString& text)
{
    if (text == m_text) return;
    m_text = text;
    setAccessibleName(text);
    showLines();
    updateGeometry();
}

QStringList ClampedLabel::clamp(const QString& text, const QFont& font, int width, int most)
{
    if (text.isEmpty()) return {};
    const QFontMetrics metrics(font);
    const int room = std::max(1, width);
    // The layout breaks lines at line separators, not at '\n'.
    QString laid = text;
    // One character replaces one, so a line's start in the layout is also its index in `text`,
    // from which the lines are cut.
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        // With most = 3, "a\nb\nc\nd" gives "a", "b" and "c d": the third line takes all from its
        // start, and simplified() turns the newline left in it into a space.
        if (lines.size() == most - 1) {
            // The last line takes the rest, cut if it must be.
            lines << text.mid(line.textStart()).simplified();
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // Widths are whole pixels, rounded to the nearest: a line that overruns its room by
    // no more than that rounding (a label given its own size hint) is whole, not cut.
    const QFontMetricsF exact(font);
    // Word wrap does not break inside a word, so an earlier line holding one long word can be cut
    // here too. With a room of 100, a line of 100.4 stays whole and one of 100.6 is cut.
    for (QString& line : lines)
        if (exact.horizontalAdvance(line) > room + 0.5) line = metrics.elidedText(line, Qt::ElideRight, room);
    return lines;
}

QStringList ClampedLabel::linesAt(int width) const
{
    const QMargins m = contentsMargins();
    return clamp(m_text, font(), width - m.left() - m.right(), m_most);
}

int ClampedLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    // An empty text has no lines but still takes the height of one.
    const qsizetype lines = std::max<qsizetype>(1, linesAt(width).size());
    return int(lines) * fontMetrics().lineSpacing() + m.top() + m.bottom();
}

QSize ClampedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    int widest = 0;
    // Measured on the full text, not on the lines shown, so the hint does not depend on the
    // present width.
    for (const QString& paragraph : m_text.split(QLatin1Char('\n')))
        widest = std::max(widest, fontMetrics().horizontalAdvance(paragraph));
    const int width = widest + m.left() + m.right();
    return {width, heightForWidth(width)};
}

QSize ClampedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    // A width of 0 lets a layout narrow the label freely; the lines are then cut to fit.
    return {0, fontMetrics().lineSpacing() + m.top() + m.bottom()};
}

void ClampedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    showLines();
}

void ClampedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        showLines();
        updateGeometry();
    }
}

void ClampedLabel::showLines()
{
    const QString shown = linesAt(width()).join(QLatin1Char('\n'));
    // This runs inside resizeEvent, so an unchanged text is not set again and asks for no new
    // layout.
    if (QLabel::text() != shown) QLabel::setText(shown);
}
