/*
 * Lays out and draws one status row: a mark, a title of up to two lines and a short status at the
 * right edge. StatusRowView places its three children by hand in place(), which runs on resize and
 * whenever a text changes. ClampedText breaks its text in linesFor(), used for both height and
 * painting, so the two agree. StatusMark shows either the moving dots, a child widget, or a tinted
 * symbol it paints itself.
 */
#include "history/view/StatusRowView.h"

#include "history/view/StatusView.h"
#include "ui/Symbols.h"
#include "ui/ThinkingDots.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>

namespace StatusType {
namespace {

// Sizes are in pixels, so these fonts take the family from the application's font but not its
// size.
QFont sized(int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

}  // namespace

QFont headline() { return sized(13, QFont::DemiBold); }
QFont callout() { return sized(12); }
QFont caption(bool semibold) { return sized(10, semibold ? QFont::DemiBold : QFont::Normal); }
QFont caption2() { return sized(10); }

}  // namespace StatusType

namespace {

constexpr int kGap = 8;          // between the parts of a row
constexpr int kLeastSpace = 6;   // between a title and its status, besides the gaps

// The mark's opacity replaces whatever alpha the base colour had; the two are not multiplied.
QColor tinted(const StatusLines::Mark& mark)
{
    using Tint = StatusLines::Mark::Tint;
    QColor c;
    switch (mark.tint) {
    case Tint::ink: c = StatusView::ink(); break;
    case Tint::green: c = QColor(52, 199, 89); break;
    case Tint::red: c = QColor(255, 59, 48); break;
    case Tint::orange: c = ThinkingDots::orange(); break;
    }
    c.setAlphaF(float(mark.opacity));
    return c;
}

}  // namespace

// The height-for-width flag is what makes a layout ask heightForWidth(); without it the widget
// would be sized by its one-line hint.
ClampedText::ClampedText(const QFont& font, int maxLines, QWidget* parent)
    : QWidget(parent), m_font(font), m_colour(StatusView::ink()), m_maxLines(maxLines)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// New text can need another number of lines, so the layout is told as well. A colour or a
// strike-out changes no measure and only needs a repaint.
void ClampedText::setText(const QString& text)
{
    if (text == m_text) return;
    m_text = text;
    updateGeometry();
    update();
}

void ClampedText::setColor(const QColor& colour)
{
    if (colour == m_colour) return;
    m_colour = colour;
    update();
}

void ClampedText::setStruck(bool struck)
{
    if (struck == m_font.strikeOut()) return;
    m_font.setStrikeOut(struck);
    update();
}

// Breaks the text at the given width into at most m_maxLines lines. With a limit of 2 and text for
// three lines, the first is taken as it is, and the second is made from everything after it and
// ends in an ellipsis. Empty text or a width of 0 or less gives no lines, hence a height of 0.
QList<QString> ClampedText::linesFor(int width) const
{
    QList<QString> lines;
    if (m_text.isEmpty() || width <= 0) return lines;
    QTextLayout layout(m_text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // True only when this is the last line allowed and text remains after it. A text that ends
        // exactly on that line skips this and is added uncut.
        if (lines.size() + 1 == m_maxLines && line.textStart() + line.textLength() < m_text.size()) {
            // The last line allowed takes the rest, cut short.
            const QString rest = m_text.mid(line.textStart()).simplified();
            lines << QFontMetrics(m_font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << m_text.mid(line.textStart(), line.textLength()).trimmed();
        if (lines.size() == m_maxLines) break;
    }
    layout.endLayout();
    return lines;
}

int ClampedText::heightForWidth(int width) const
{
    const int count = int(linesFor(width).size());
    return count * QFontMetrics(m_font).lineSpacing();
}

// The width the text would need on a single line, with a pixel to spare; wrapping is left to
// heightForWidth().
QSize ClampedText::sizeHint() const
{
    const int natural = QFontMetrics(m_font).horizontalAdvance(m_text) + 1;
    return {natural, QFontMetrics(m_font).lineSpacing()};
}

// Lets a layout squeeze the text below its natural width, where it wraps and is cut short, instead
// of widening the window.
QSize ClampedText::minimumSizeHint() const
{
    return {0, 0};
}

int ClampedText::firstAscent() const
{
    return QFontMetrics(m_font).ascent();
}

void ClampedText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(m_colour);
    const QFontMetrics fm(m_font);
    // drawText() with a point takes the baseline, so the first line starts one ascent below the
    // top.
    int y = fm.ascent();
    for (const QString& line : linesFor(width())) {
        p.drawText(0, y, line);
        y += fm.lineSpacing();
    }
}

StatusMark::StatusMark(QWidget* parent) : QWidget(parent), m_dots(new ThinkingDots(this))
{
    m_dots->hide();
}

// The symbol is emptied while dots show, and the dots are hidden otherwise, so the two never
// appear together.
void StatusMark::setMark(const StatusLines::Mark& mark)
{
    if (mark == m_mark) return;
    m_mark = mark;
    m_symbol = mark.dots() ? Symbol() : Symbol(mark.symbol);
    m_dots->setVisible(mark.dots());
    update();
}

QSize StatusMark::sizeHint() const
{
    return {kBox, kSymbol};
}

void StatusMark::paintEvent(QPaintEvent*)
{
    // Leading in its box, centred on the row's first line.
    const QSize dots = m_dots->sizeHint();
    // Placed before the early return, since the dots are exactly the case in which nothing else is
    // painted here.
    m_dots->setGeometry(0, (height() - dots.height()) / 2, dots.width(), dots.height());
    if (m_mark.dots()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_symbol.paint(&p, QRectF(0, (height() - kSymbol) / 2.0, kSymbol, kSymbol), tinted(m_mark));
}

StatusRowView::StatusRowView(QWidget* parent)
    : QWidget(parent), m_mark(new StatusMark(this)), m_title(new ClampedText(StatusType::callout(), 2, this)),
      m_status(new QLabel(this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_status->setFont(StatusType::caption());
    QPalette pal = m_status->palette();
    pal.setColor(QPalette::WindowText, StatusView::ink(0.6));
    m_status->setPalette(pal);
}

// The children get their new contents before place() runs, because it measures the status text and
// the title's height. An equal line returns early and costs no new layout.
void StatusRowView::setLine(const StatusLines::Line& line)
{
    if (line == m_line) return;
    m_line = line;
    m_mark->setMark(line.mark);
    m_title->setText(line.title);
    m_title->setStruck(line.struck);
    m_title->setColor(StatusView::ink(line.struck ? 0.5 : 1.0));
    m_status->setText(line.status);
    updateGeometry();
    place();
}

void StatusRowView::setStatus(const QString& status)
{
    if (status == m_status->text()) return;
    // Kept in step with the label, so that a later setLine() compares with what is really shown.
    m_line.status = status;
    m_status->setText(status);
    place();
}

QString StatusRowView::statusText() const
{
    return m_status->text();
}

// The title gets the width left after the mark, the gaps and the status: the space before the
// status is 8 + 6 + 8 = 22 pixels. place() uses the same sum, and the two must change together or
// the title would wrap differently from the height reserved. An empty title still gives a row one
// line high.
int StatusRowView::heightForWidth(int width) const
{
    const int titleWidth = width - StatusMark::kBox - kGap - (kGap + kLeastSpace + kGap) - m_status->sizeHint().width();
    return qMax(m_title->heightForWidth(qMax(1, titleWidth)), QFontMetrics(StatusType::callout()).lineSpacing());
}

QSize StatusRowView::sizeHint() const
{
    return {StatusView::kWidth - 2 * StatusView::kPadding, heightForWidth(StatusView::kWidth - 2 * StatusView::kPadding)};
}

void StatusRowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void StatusRowView::place()
{
    const QSize status = m_status->sizeHint();
    const int line = QFontMetrics(StatusType::callout()).lineSpacing();
    m_mark->setGeometry(0, 0, StatusMark::kBox, line);
    const int titleLeft = StatusMark::kBox + kGap;
    const int titleRoom = width() - titleLeft - (kGap + kLeastSpace + kGap) - status.width();
    // In a very narrow row the room can turn negative; the title then keeps a width of 1, as in
    // heightForWidth().
    const int titleWidth = qMax(1, titleRoom);
    m_title->setGeometry(titleLeft, 0, titleWidth, m_title->heightForWidth(titleWidth));
    // On the title's first baseline.
    const int statusTop = m_title->firstAscent() - QFontMetrics(m_status->font()).ascent();
    m_status->setGeometry(width() - status.width(), statusTop, status.width(), status.height());
}
