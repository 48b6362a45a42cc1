#include "ui/MarkdownDocument.h"

#include "ui/MarkdownView.h"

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

Filled fill(QTextDocument* doc, const QList<Markdown::Block>& blocks, const Look& look)
{
    Filled filled;
    QList<MarkdownPanel>& panels = filled.panels;
    doc->setUndoRedoEnabled(false);
    doc->setDocumentMargin(0);
    doc->setDefaultFont(look.font);
    const qreal body = look.font.pointSizeF() > 0 ? look.font.pointSizeF() : QFontInfo(look.font).pointSizeF();

    // The document keeps an empty paragraph before and after every frame; these are hidden.
    QTextBlockFormat spacer;
    spacer.setProperty(kSpacerProperty, true);

    QTextCursor cur(doc);
    cur.setBlockFormat(spacer);
    bool fresh = true;  // the cursor's block is empty and not yet used
    auto startBlock = [&](const QTextBlockFormat& format, const QTextCharFormat& charFormat) {
        if (fresh) {
            cur.setBlockFormat(format);
            cur.setBlockCharFormat(charFormat);
            fresh = false;
        } else {
            cur.insertBlock(format, charFormat);
        }
    };
    auto insert = [&](const StyledText& runs) { insertRuns(cur, runs); };
    auto insertTrailer = [&] {
        filled.trailerAt = cur.position();
        insert(look.trailer);
    };
    auto afterFrame = [&] {
        cur = doc->rootFrame()->lastCursorPosition();
        cur.setBlockFormat(spacer);
        fresh = true;
    };

    QTextCharFormat fixed;
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setFontFamilies(mono.families());
    fixed.setFontFixedPitch(true);
    fixed.setFontPointSize(body);

    const qreal bulletIndent = QFontMetricsF(look.font).horizontalAdvance(QStringLiteral("•")) + MarkdownView::kBulletGap;

    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const Markdown::Block& block = blocks.at(i);
        const bool last = i == blocks.size() - 1;
        const qreal top = i == 0 ? 0 : MarkdownView::kBlockSpacing;
        // A paragraph's top margin right after a frame is not laid out, so the frame keeps the space.
        const bool textFollows = !last && blocks.at(i + 1).kind != Kind::table && blocks.at(i + 1).kind != Kind::code;
        const qreal bottom = textFollows ? MarkdownView::kBlockSpacing : 0;
        switch (block.kind) {
        case Kind::heading: {
            QTextBlockFormat bf;
            bf.setTopMargin(top);
            bf.setHeadingLevel(std::min(block.level, 6));
            QTextCharFormat base;
            base.setFontWeight(block.level <= 2 ? QFont::Bold : QFont::DemiBold);
            base.setFontPointSize(block.level == 1 ? body * 17 / 13 : block.level == 2 ? body * 15 / 13 : body);
            startBlock(bf, base);
            insert(Markdown::inlineText(block.text, look.mentions, base));
            break;
        }
        case Kind::paragraph: {
            QTextBlockFormat bf;
            bf.setTopMargin(top);
            startBlock(bf, {});
            insert(Markdown::inlineText(block.text, look.mentions));
            if (last) insertTrailer();
            break;
        }
        case Kind::bullets:
            for (qsizetype n = 0; n < block.items.size(); ++n) {
                QTextBlockFormat bf;
                bf.setTopMargin(n == 0 ? top : MarkdownView::kItemSpacing);
                bf.setLeftMargin(bulletIndent);
                bf.setTextIndent(-bulletIndent);
                bf.setTabPositions({QTextOption::Tab(bulletIndent, QTextOption::LeftTab)});
                startBlock(bf, {});
                cur.insertText(QStringLiteral("•\t"), QTextCharFormat());
                insert(Markdown::inlineText(block.items.at(n), look.mentions));
                if (last && n == block.items.size() - 1) insertTrailer();
            }
            break;
        case Kind::table: {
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
            QTextTable* table = cur.insertTable(int(rows), int(columns), tf);
            for (int r = 0; r < rows; ++r) {
                QTextCharFormat base;
                if (r == 0) base.setFontWeight(QFont::DemiBold);
                for (int c = 0; c < columns; ++c) {
                    QTextTableCell cell = table->cellAt(r, c);
                    QTextCursor cc = cell.firstCursorPosition();
                    const QString source = c < block.rows.at(r).size() ? block.rows.at(r).at(c) : QString();
                    insertRuns(cc, Markdown::inlineText(source, look.mentions, base));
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
            panels << MarkdownPanel{table, kTableRadius};
            afterFrame();
            break;
        }
        case Kind::code: {
            QTextFrameFormat ff;
            ff.setBorder(0);
            ff.setPadding(kCodePadding);
            ff.setMargin(0);
            ff.setTopMargin(top);
            ff.setBottomMargin(bottom);
            ff.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            QTextFrame* frame = cur.insertFrame(ff);
            cur.setBlockCharFormat(fixed);
            cur.insertText(block.text, fixed);
            panels << MarkdownPanel{frame, kCodeRadius};
            afterFrame();
            break;
        }
        }
    }

    hideSpacers(doc);
    return filled;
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
    p.setPen(Qt::NoPen);
    p.setBrush(panelColor(palette()));
    p.drawRoundedRect(box, panel.radius, panel.radius);
    if (divider >= 0) {
        QColor line = palette().color(QPalette::Text);
        line.setAlphaF(0.18f);
        p.setPen(QPen(line, 1));
        const qreal y = std::floor(divider) + 0.5;
        p.drawLine(QPointF(box.left() + kTablePadding, y), QPointF(box.right() - kTablePadding, y));
    }
}
