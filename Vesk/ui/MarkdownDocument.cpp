#include "ui/MarkdownDocument.h"

#include "ui/MarkdownView.h"
#include "ui/Panel.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QWheelEvent>
#include <cmath>

namespace {

using Kind = Markdown::Block::Kind;

constexpr qreal kTablePadding = 10;
constexpr qreal kTableColumnGap = 14;
constexpr qreal kTableRowGap = 6;
constexpr qreal kTableRadius = 8;
constexpr qreal kCodePadding = 8;
constexpr qreal kCodeRadius = 6;
constexpr int kSpacerProperty = QTextFormat::UserProperty + 1;
// Runs coloured from the palette (mentions, links) carry the role they take it
// from, so a palette change recolours them in place.
constexpr int kColorRoleProperty = QTextFormat::UserProperty + 2;
// A table's columns' needs across (`ColumnNeed`), measured once as it is filled.
constexpr int kColumnLeastProperty = QTextFormat::UserProperty + 3;
constexpr int kColumnMostProperty = QTextFormat::UserProperty + 4;

void hideSpacers(QTextDocument* doc)
{
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().boolProperty(kSpacerProperty)) b.setVisible(false);
    doc->markContentsDirty(0, doc->characterCount());
}

// A faint rounded panel behind tables and code.
QColor panelColor(const QPalette& palette)
{
    QColor c = palette.color(QPalette::Text);
    c.setAlphaF(0.07f);
    return c;
}

// What a column's cells need across, their padding included: `least` holds the
// widest word on a line, `most` the widest cell on one line.
struct ColumnNeed {
    qreal least = 0;
    qreal most = 0;
};

QList<ColumnNeed> columnNeeds(const QTextDocument* doc, QTextTable* table)
{
    const int columns = table->columns();
    QList<ColumnNeed> needs(columns);
    for (int c = 0; c < columns; ++c) {
        ColumnNeed& need = needs[c];
        for (int r = 0; r < table->rows(); ++r) {
            const QTextTableCell cell = table->cellAt(r, c);
            const QTextBlock end = cell.lastCursorPosition().block().next();
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid() && b != end; b = b.next()) {
                qreal word = 0, line = 0;
                for (auto it = b.begin(); !it.atEnd(); ++it) {
                    const QTextFragment fragment = it.fragment();
                    const QFontMetricsF metrics(fragment.charFormat().font().resolve(doc->defaultFont()));
                    const QString text = fragment.text();
                    qsizetype from = 0;
                    for (qsizetype i = 0; i <= text.size(); ++i) {
                        if (i < text.size() && !text.at(i).isSpace()) continue;
                        word += metrics.horizontalAdvance(text.mid(from, i - from));
                        line += metrics.horizontalAdvance(text.mid(from, i - from + (i < text.size() ? 1 : 0)));
                        if (i < text.size()) {
                            need.least = std::max(need.least, word);
                            word = 0;
                            if (text.at(i) == QChar::LineSeparator) {
                                need.most = std::max(need.most, line);
                                line = 0;
                            }
                        }
                        from = i + 1;
                    }
                }
                need.least = std::max(need.least, word);
                need.most = std::max(need.most, line);
            }
        }
        const qreal padding = (c == 0 ? kTablePadding : kTableColumnGap / 2) + (c == columns - 1 ? kTablePadding : kTableColumnGap / 2);
        need.least = std::ceil(need.least) + padding;
        need.most = std::max(need.least, std::ceil(need.most) + padding);
    }
    return needs;
}

// Widths for the columns that add up to `room`: every column is raised in equal
// steps towards `goal`, and one that reaches its goal leaves the rest to the others.
QList<qreal> shareOut(QList<qreal> widths, const QList<qreal>& goals, qreal room)
{
    constexpr qreal near = 0.01;
    for (qreal w : widths) room -= w;
    // Each pass either shares out the whole room or brings a column to its goal.
    for (qsizetype pass = 0; pass <= widths.size() && room > near; ++pass) {
        int growing = 0;
        for (qsizetype c = 0; c < widths.size(); ++c) growing += goals.at(c) - widths.at(c) > near;
        if (growing == 0) break;
        const qreal step = room / growing;
        for (qsizetype c = 0; c < widths.size(); ++c) {
            const qreal grow = std::min(step, goals.at(c) - widths.at(c));
            if (grow <= near) continue;
            widths[c] += grow;
            room -= grow;
        }
    }
    return widths;
}

}  // namespace

namespace MarkdownDocument {

// The format a run goes into the document with.
QTextCharFormat roled(const QTextCharFormat& format)
{
    QTextCharFormat f = format;
    if (format == Mentions::format()) f.setProperty(kColorRoleProperty, int(QPalette::Highlight));
    else if (format.isAnchor()) f.setProperty(kColorRoleProperty, int(QPalette::Link));
    return f;
}

void insertRuns(QTextCursor& cursor, const StyledText& runs)
{
    for (const StyledRun& run : runs) cursor.insertText(run.text, roled(run.format));
}

// Gives every roled run the colour of its role in `palette`.
void recolour(QTextDocument* doc, const QPalette& palette)
{
    struct Span { int from, to; QColor colour; };
    QList<Span> spans;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            if (!f.hasProperty(kColorRoleProperty)) continue;
            const QColor colour = palette.color(QPalette::ColorRole(f.intProperty(kColorRoleProperty)));
            if (f.foreground().color() != colour || f.foreground().style() != Qt::SolidPattern)
                spans << Span{fragment.position(), fragment.position() + fragment.length(), colour};
        }
    for (const Span& span : spans) {
        QTextCursor c(doc);
        c.setPosition(span.from);
        c.setPosition(span.to, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setForeground(span.colour);
        c.mergeCharFormat(f);
    }
}

namespace {

// One document being filled: the cursor and what every kind of block shares.
// Each kind of block has its own member; `top` and `bottom` are its margins.
class Filler {
public:
    Filler(QTextDocument* doc, const Look& look) : m_doc(doc), m_look(look), m_cur(doc)
    {
        doc->setUndoRedoEnabled(false);
        doc->setDocumentMargin(0);
        doc->setDefaultFont(look.font);
        m_body = look.font.pointSizeF() > 0 ? look.font.pointSizeF() : QFontInfo(look.font).pointSizeF();
        // The document keeps an empty paragraph before and after every frame; these are hidden.
        m_spacer.setProperty(kSpacerProperty, true);
        m_cur.setBlockFormat(m_spacer);
        const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        m_fixed.setFontFamilies(mono.families());
        m_fixed.setFontFixedPitch(true);
        m_fixed.setFontPointSize(m_body);
        m_bulletIndent = QFontMetricsF(look.font).horizontalAdvance(QStringLiteral("•")) + MarkdownView::kBulletGap;
    }

    Filled filled;

    void heading(const Markdown::Block& block, qreal top)
    {
        QTextBlockFormat bf;
        bf.setTopMargin(top);
        bf.setHeadingLevel(std::min(block.level, 6));
        QTextCharFormat base;
        base.setFontWeight(block.level <= 2 ? QFont::Bold : QFont::DemiBold);
        base.setFontPointSize(block.level == 1 ? m_body * 17 / 13 : block.level == 2 ? m_body * 15 / 13 : m_body);
        startBlock(bf, base);
        insertRuns(m_cur, Markdown::inlineText(block.text, m_look.mentions, base));
    }

    void paragraph(const Markdown::Block& block, qreal top, bool last)
    {
        QTextBlockFormat bf;
        bf.setTopMargin(top);
        startBlock(bf, {});
        insertRuns(m_cur, Markdown::inlineText(block.text, m_look.mentions));
        if (last) insertTrailer();
    }

    void bullets(const Markdown::Block& block, qreal top, bool last)
    {
        for (qsizetype n = 0; n < block.items.size(); ++n) {
            QTextBlockFormat bf;
            bf.setTopMargin(n == 0 ? top : MarkdownView::kItemSpacing);
            bf.setLeftMargin(m_bulletIndent);
            bf.setTextIndent(-m_bulletIndent);
            bf.setTabPositions({QTextOption::Tab(m_bulletIndent, QTextOption::LeftTab)});
            startBlock(bf, {});
            m_cur.insertText(QStringLiteral("•\t"), QTextCharFormat());
            insertRuns(m_cur, Markdown::inlineText(block.items.at(n), m_look.mentions));
            if (last && n == block.items.size() - 1) insertTrailer();
        }
    }

    void table(const Markdown::Block& block, qreal top, qreal bottom)
    {
        qsizetype columns = 1;
        for (const QStringList& row : block.rows) columns = std::max(columns, row.size());
        const qsizetype rows = block.rows.size();
        QTextTableFormat tf;
        tf.setBorder(0);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        tf.setCellSpacing(0);
        tf.setCellPadding(0);
        tf.setPadding(0);
        tf.setMargin(0);
        tf.setTopMargin(top);
        tf.setBottomMargin(bottom);
        tf.setAlignment(Qt::AlignLeft);
        tf.setHeaderRowCount(1);
        QTextTable* table = m_cur.insertTable(int(rows), int(columns), tf);
        for (int r = 0; r < rows; ++r) {
            QTextCharFormat base;
            if (r == 0) base.setFontWeight(QFont::DemiBold);
            for (int c = 0; c < columns; ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                QTextCursor cc = cell.firstCursorPosition();
                const QString source = c < block.rows.at(r).size() ? block.rows.at(r).at(c) : QString();
                insertRuns(cc, Markdown::inlineText(source, m_look.mentions, base));
                // The cell's format is its first character's, so it also carries the base font.
                QTextTableCellFormat cf;
                cf.merge(base);
                // The panel's padding lives in the outer cells (a table's own padding
                // is counted twice at its foot); the header leaves room for its divider.
                cf.setLeftPadding(c == 0 ? kTablePadding : kTableColumnGap / 2);
                cf.setRightPadding(c == columns - 1 ? kTablePadding : kTableColumnGap / 2);
                cf.setTopPadding(r == 0 ? kTablePadding : 0);
                const qreal foot = r == rows - 1 ? kTablePadding : kTableRowGap;
                cf.setBottomPadding(r == 0 ? kTableRowGap + 1 + foot : foot);
                cell.setFormat(cf);
            }
        }
        QVariantList least, most;
        for (const ColumnNeed& need : columnNeeds(m_doc, table)) {
            least << need.least;
            most << need.most;
        }
        QTextTableFormat measured = table->format();
        measured.setProperty(kColumnLeastProperty, least);
        measured.setProperty(kColumnMostProperty, most);
        table->setFormat(measured);
        filled.panels << MarkdownPanel{table, kTableRadius};
        afterFrame();
    }

    void code(const Markdown::Block& block, qreal top, qreal bottom)
    {
        QTextFrameFormat ff;
        ff.setBorder(0);
        ff.setPadding(kCodePadding);
        ff.setMargin(0);
        ff.setTopMargin(top);
        ff.setBottomMargin(bottom);
        ff.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        QTextFrame* frame = m_cur.insertFrame(ff);
        m_cur.setBlockCharFormat(m_fixed);
        m_cur.insertText(block.text, m_fixed);
        filled.panels << MarkdownPanel{frame, kCodeRadius};
        afterFrame();
    }

private:
    void startBlock(const QTextBlockFormat& format, const QTextCharFormat& charFormat)
    {
        if (m_fresh) {
            m_cur.setBlockFormat(format);
            m_cur.setBlockCharFormat(charFormat);
            m_fresh = false;
        } else {
            m_cur.insertBlock(format, charFormat);
        }
    }
    void insertTrailer()
    {
        filled.trailerAt = m_cur.position();
        insertRuns(m_cur, m_look.trailer);
    }
    void afterFrame()
    {
        m_cur = m_doc->rootFrame()->lastCursorPosition();
        m_cur.setBlockFormat(m_spacer);
        m_fresh = true;
    }

    QTextDocument* m_doc;
    const Look& m_look;
    QTextCursor m_cur;
    bool m_fresh = true;  // the cursor's block is empty and not yet used
    qreal m_body = 0;
    QTextBlockFormat m_spacer;
    QTextCharFormat m_fixed;
    qreal m_bulletIndent = 0;
};

}  // namespace

Filled fill(QTextDocument* doc, const QList<Markdown::Block>& blocks, const Look& look)
{
    Filler filler(doc, look);
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const Markdown::Block& block = blocks.at(i);
        const bool last = i == blocks.size() - 1;
        const qreal top = i == 0 ? 0 : MarkdownView::kBlockSpacing;
        // A paragraph's top margin right after a frame is not laid out, so the frame keeps the space.
        const bool textFollows = !last && blocks.at(i + 1).kind != Kind::table && blocks.at(i + 1).kind != Kind::code;
        const qreal bottom = textFollows ? MarkdownView::kBlockSpacing : 0;
        switch (block.kind) {
        case Kind::heading: filler.heading(block, top); break;
        case Kind::paragraph: filler.paragraph(block, top, last); break;
        case Kind::bullets: filler.bullets(block, top, last); break;
        case Kind::table: filler.table(block, top, bottom); break;
        case Kind::code: filler.code(block, top, bottom); break;
        }
    }
    hideSpacers(doc);
    return std::move(filler.filled);
}

void fitTables(QTextDocument* doc, int width)
{
    for (QTextFrame* frame : doc->rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table) continue;
        // Left to itself, the layout gives every column of a table that must wrap an
        // equal share, whatever its words, and breaks them where they do not fit. So
        // the columns get their widest words first when the width allows, and when it
        // does not, the columns of short words keep them whole.
        QTextTableFormat format = table->format();
        QList<qreal> least, most;
        qreal natural = 0, wordsWhole = 0;
        for (const QVariant& v : format.property(kColumnLeastProperty).toList()) wordsWhole += least.emplace_back(v.toReal());
        for (const QVariant& v : format.property(kColumnMostProperty).toList()) natural += most.emplace_back(v.toReal());
        if (least.size() != table->columns() || most.size() != least.size()) continue;
        QList<QTextLength> constraints;
        if (natural > width) {
            const QList<qreal> widths = wordsWhole <= width ? shareOut(least, most, width)
                                                            : shareOut(QList<qreal>(least.size(), 0), least, width);
            for (qreal w : widths) constraints << QTextLength(QTextLength::FixedLength, std::floor(w));
        }
        if (format.columnWidthConstraints() == constraints) continue;
        format.setColumnWidthConstraints(constraints);
        table->setFormat(format);
    }
}

}  // namespace MarkdownDocument

void MarkdownSurface::paintEvent(QPaintEvent* event)
{
    if (!panels.isEmpty()) {
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
        p.translate(-scrolled);
        // Only the panels in the exposed part: a long reply has hundreds, and a table's
        // box is measured cell by cell. The padding may reach past the frame.
        const QRectF exposed = QRectF(event->rect())
                                   .translated(scrolled)
                                   .adjusted(-kTablePadding, -kTablePadding, kTablePadding, kTablePadding);
        QAbstractTextDocumentLayout* layout = document()->documentLayout();
        for (const MarkdownPanel& panel : panels)
            if (layout->frameBoundingRect(panel.frame).intersects(exposed)) paintPanel(p, panel);
    }
    QTextBrowser::paintEvent(event);
}

void MarkdownSurface::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void MarkdownSurface::paintPanel(QPainter& p, const MarkdownPanel& panel)
{
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    auto* table = qobject_cast<QTextTable*>(panel.frame);
    QRectF box;
    qreal divider = -1;
    if (table) {
        // The grid is the union of its cells; the panel pads it.
        QRectF grid;
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                const QTextBlock end = cell.lastCursorPosition().block().next();
                for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid() && b != end; b = b.next()) {
                    const QRectF rect = layout->blockBoundingRect(b);
                    grid = grid.isNull() ? rect : grid.united(rect);
                    if (r == 0) divider = std::max(divider, rect.bottom() + kTableRowGap);
                }
            }
        }
        box = grid.adjusted(-kTablePadding, -kTablePadding, kTablePadding, kTablePadding);
    } else {
        const QTextFrameFormat f = panel.frame->frameFormat();
        box = layout->frameBoundingRect(panel.frame).adjusted(f.leftMargin(), f.topMargin(), -f.rightMargin(), -f.bottomMargin());
    }
    Panel::paint(p, box, panel.radius, panelColor(palette()));
    if (divider >= 0) {
        QColor line = palette().color(QPalette::Text);
        line.setAlphaF(0.18f);
        p.setPen(QPen(line, 1));
        const qreal y = std::floor(divider) + 0.5;
        p.drawLine(QPointF(box.left() + kTablePadding, y), QPointF(box.right() - kTablePadding, y));
    }
}
