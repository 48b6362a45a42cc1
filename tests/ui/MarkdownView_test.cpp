/*
 * Builds Markdown views, then reads back the QTextDocument inside each one: character formats,
 * tables, block text, layout rectangles and, in places, rendered pixels. The helpers find content
 * by a piece of its text, so a test depends on that piece occurring first where the test means it.
 * Block rectangles hold good once the document has a width, which a grab, heightForWidth or
 * setTextWidth gives it. Other tests change text, trailer, mentions, palette or window size on a
 * living view and count signals or layout passes, which fixes when the view may rebuild or lay out
 * again. The moc include stands between two anonymous namespaces because the first declares a
 * Q_OBJECT class.
 */
#include "ui/MarkdownView.h"

#include "support/Render.h"

#include <QTextDocumentFragment>
#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextBrowser>
#include <QFontMetricsF>
#include <QtMath>
#include <QTextTable>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The format is read from the fragment, while line text, layout and rectangles are reached through
// the block, so a hit keeps both. They are handles into the document, not copies: look the piece
// up again after the view has changed.
struct Found {
    QTextBlock block;
    QTextFragment fragment;
};

// The first fragment, in document order (cells and frames included), whose text contains `piece`.
std::optional<Found> find(const QTextDocument* doc, const QString& piece)
{
    // Matching is done inside one fragment, so a piece that crosses a change of format is not
    // found: "Ada about" fails once the mention has its own colour, while "Ada" succeeds.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(piece)) return Found{b, it.fragment()};
    return std::nullopt;
}

QTextCharFormat formatOf(const QTextDocument* doc, const QString& piece)
{
    const std::optional<Found> f = find(doc, piece);
    // An ASSERT cannot be used here, since it returns without a value. A miss is recorded as a
    // failure and the default format lets the rest of the test run.
    EXPECT_TRUE(f) << "not rendered: " << piece.toStdString();
    return f ? f->fragment.charFormat() : QTextCharFormat();
}

QList<QTextTable*> tables(const QTextDocument* doc)
{
    // Looks at the direct children of the root frame, so a table nested in another frame is not
    // counted. The cast drops frames that are not tables, such as the one around code.
    QList<QTextTable*> out;
    for (QTextFrame* frame : doc->rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(frame)) out << t;
    return out;
}

// The last block that is drawn.
QTextBlock lastVisibleBlock(const QTextDocument* doc)
{
    // Runs to the end instead of stopping early, because a hidden block may follow the last
    // visible one. With nothing visible the result is an invalid block, whose text is empty.
    QTextBlock last;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.isVisible()) last = b;
    return last;
}

QString cellText(QTextTable* table, int row, int column)
{
    // Reads the cell's first paragraph, which is enough for the one-line cells used here.
    const QTextTableCell cell = table->cellAt(row, column);
    return cell.firstCursorPosition().block().text();
}

TEST(MarkdownView, TableHeaderIsBoldAndTrailerFollowsTheLastItem)
{
    // Gray and small, so the trailer can be told from the item text it is joined to.
    QTextCharFormat stamp;
    stamp.setForeground(Qt::gray);
    stamp.setFontPointSize(8);
    MarkdownView view("| Name | Age |\n|---|---:|\n| Ada | 36 |\n| Alan | 41 |\n\nTo do:\n- first\n- second",
                      Styled::of("  10:42", stamp));
    ASSERT_TRUE(view.endsInText());

    const QImage image = Render::grab(&view, QSize(360, view.heightForWidth(360)), 2.0);
    Render::save(image, "markdown-table-trailer");

    const QTextDocument* doc = view.document();
    const QList<QTextTable*> found = tables(doc);
    ASSERT_EQ(found.size(), 1);
    QTextTable* table = found.first();
    // Four source lines make three rows: the line of dashes marks the header and is not a row
    // itself, so "Name" is at row 0 and "41" at row 2, column 1.
    ASSERT_EQ(table->rows(), 3);
    ASSERT_EQ(table->columns(), 2);
    EXPECT_EQ(cellText(table, 0, 0), "Name");
    EXPECT_EQ(cellText(table, 2, 1), "41");
    EXPECT_GE(formatOf(doc, "Name").fontWeight(), QFont::DemiBold);
    EXPECT_GE(formatOf(doc, "Age").fontWeight(), QFont::DemiBold);
    EXPECT_LT(formatOf(doc, "Ada").fontWeight(), QFont::DemiBold);
    EXPECT_LT(formatOf(doc, "41").fontWeight(), QFont::DemiBold);

    // The trailer is part of the last item's own paragraph, right after its text.
    const QTextBlock last = lastVisibleBlock(doc);
    // The bullet and its tab are ordinary characters of the block, so they show up in text(). The
    // two spaces before the time come from the trailer itself.
    EXPECT_EQ(last.text(), "•\tsecond  10:42");
    const std::optional<Found> trailer = find(doc, "10:42");
    ASSERT_TRUE(trailer);
    // Comparing the blocks, and not just the text, proves that the trailer did not get a paragraph
    // of its own.
    EXPECT_EQ(trailer->block, last);
    EXPECT_EQ(trailer->fragment.charFormat().foreground().color(), QColor(Qt::gray));

    // The panel behind the table is painted; beside the table there is nothing.
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const QRectF header = layout->blockBoundingRect(table->cellAt(0, 0).firstCursorPosition().block());
    const QRectF lastCell = layout->blockBoundingRect(table->cellAt(2, 1).firstCursorPosition().block());
    // The image was grabbed at scale 2, so a document point is doubled to find its pixel: (14, 10)
    // is read at (28, 20). The factor must change together with the one given to grab.
    auto pixel = [&](qreal x, qreal y) { return image.pixel(int(x * 2), int(y * 2)); };
    // Four units out from the text stays within the table's padding of 10 and so hits bare panel,
    // not a glyph. Thirty units past the last cell is well beyond that padding, outside the panel.
    const QRgb inside = pixel(header.left() - 4, header.top() - 4);
    EXPECT_NE(inside, pixel(lastCell.right() + 30, header.top() - 4));
    EXPECT_EQ(inside, pixel(lastCell.right() + 4, lastCell.bottom() + 4));
}

// Pieces of this text are looked up by first occurrence. A plain "two" added above the struck one,
// for example, would make the strike-out check read the wrong fragment.
const QString kReply = QString::fromUtf8(
    "# Weekly summary 🚀\n"
    "Here is what **changed** since Monday, as @Ada asked. See `notes.md` and [the board](https://example.org/board).\n"
    "\n"
    "## Done\n"
    "- Shipped the *new* dock ✅\n"
    "- Fixed ~~two~~ three crashes\n"
    "1. Numbered items render as bullets, and a long item wraps onto a second line under its own text\n"
    "\n"
    "### Figures\n"
    "| Mission | Runs | Fuel |\n"
    "|:---|---:|---:|\n"
    "| Inbox watch | 12 | 1.2k |\n"
    "| News digest 📰 | 3 | 840 |\n"
    "\n"
    "```python\n"
    "def hello():\n"
    "    # indented, not a heading\n"
    "    print(\"hi 👋\")\n"
    "```\n"
    "Thanks! 🙏");

TEST(MarkdownView, RendersAReplyWithEveryKindOfBlock)
{
    // The list of names holds the full "Ada Lovelace" while the text says "@Ada": the first name
    // alone must be enough for a mention.
    MarkdownView view(kReply, {}, Mentions::Names{{"Ada Lovelace"}, {}});
    const QImage image = Render::grab(&view, QSize(420, view.heightForWidth(420)), 2.0);
    Render::save(image, "markdown-reply");
    const QTextDocument* doc = view.document();

    // Headings shrink by level.
    const QTextCharFormat h1 = formatOf(doc, "Weekly summary"), h2 = formatOf(doc, "Done"), h3 = formatOf(doc, "Figures");
    // The view's own font size is the yardstick. Levels 1 and 2 must step down towards it, while
    // level 3 equals it and stands out by weight alone.
    const qreal body = view.font().pointSizeF();
    EXPECT_GT(h1.fontPointSize(), h2.fontPointSize());
    EXPECT_GT(h2.fontPointSize(), body);
    EXPECT_EQ(h3.fontPointSize(), body);
    EXPECT_EQ(h1.fontWeight(), QFont::Bold);
    EXPECT_GE(h3.fontWeight(), QFont::DemiBold);

    // Inline styles, the mention and the link.
    EXPECT_EQ(formatOf(doc, "changed").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(doc, "notes.md").fontFixedPitch());
    EXPECT_TRUE(formatOf(doc, "two").fontStrikeOut());
    const QTextCharFormat ada = formatOf(doc, "Ada");
    // This view was given no palette of its own, so the application's highlight colour is the one
    // to expect.
    EXPECT_EQ(ada.foreground().color(), QGuiApplication::palette().color(QPalette::Highlight));
    EXPECT_FALSE(doc->toPlainText().contains("@Ada"));
    EXPECT_EQ(formatOf(doc, "the board").anchorHref(), "https://example.org/board");

    // One flat list with bullets only, numbers gone.
    const std::optional<Found> numbered = find(doc, "Numbered items");
    ASSERT_TRUE(numbered);
    // The source item starts with "1." and still has to come out with a bullet and tab. The search
    // for "1. " below needs its trailing space, or the "1.2k" in the table would match.
    EXPECT_TRUE(numbered->block.text().startsWith("•\t"));
    EXPECT_FALSE(doc->toPlainText().contains("1. "));

    // The code keeps its lines as written, in a fixed-pitch frame of its own.
    const std::optional<Found> code = find(doc, "# indented, not a heading");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->block.text(), "    # indented, not a heading");
    EXPECT_TRUE(code->fragment.charFormat().fontFixedPitch());
    // frameAt gives the innermost frame around a position, so anything but the root frame means
    // the code is enclosed. The table count that follows shows that this enclosure is not built as
    // a table.
    EXPECT_NE(code->block.document()->frameAt(code->block.position()), doc->rootFrame());
    EXPECT_EQ(tables(doc).size(), 1);

    // Every emoji has a real glyph, not the missing-glyph box.
    for (const QString emoji : {"🚀", "✅", "📰", "👋", "🙏"}) {
        const std::optional<Found> at = find(doc, emoji);
        ASSERT_TRUE(at) << emoji.toStdString();
        // Offsets and lengths are in UTF-16 units, as glyphRuns expects: the rocket takes two, the
        // check mark one.
        const int offset = int(at->block.text().indexOf(emoji));
        const QList<QGlyphRun> runs = at->block.layout()->glyphRuns(offset, int(emoji.size()));
        // With no runs the loop below would check nothing and pass, hence the assertion. Glyph
        // index 0 is the font's missing-glyph box.
        ASSERT_FALSE(runs.isEmpty()) << emoji.toStdString();
        for (const QGlyphRun& run : runs)
            for (quint32 glyph : run.glyphIndexes()) EXPECT_NE(glyph, 0u) << emoji.toStdString();
    }

    // One read-only document: selecting everything takes every block.
    auto* browser = view.findChild<QTextBrowser*>();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->isReadOnly());
    EXPECT_TRUE(browser->textInteractionFlags() & Qt::TextSelectableByMouse);
    browser->selectAll();
    // The pieces come from a heading, a list item, a table cell, the code and the closing
    // paragraph, so a block kept in a separate widget would be missing from the selection.
    const QString selected = browser->textCursor().selection().toPlainText();
    for (const char* piece : {"Weekly summary", "three crashes", "News digest", "print(\"hi", "Thanks!"})
        EXPECT_TRUE(selected.contains(QString::fromUtf8(piece))) << piece;

    // Narrower is taller.
    EXPECT_GT(view.heightForWidth(200), view.heightForWidth(800));
}

struct TrailerCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters, digits or underscores.
    const char* name;
    QString text;
    // Expected both of the view's own answer and of the trailer's presence in the document: the
    // two have to agree.
    bool endsInText;
};

class MarkdownViewTrailer : public ::testing::TestWithParam<TrailerCase> {};

TEST_P(MarkdownViewTrailer, ShownOnlyAfterText)
{
    const TrailerCase& c = GetParam();
    MarkdownView view(c.text, Styled::of(" 09:15"));
    EXPECT_EQ(view.endsInText(), c.endsInText);
    EXPECT_EQ(view.document()->toPlainText().contains("09:15"), c.endsInText);
    // Where the trailer is hidden there is no position to check; its absence is already covered by
    // the line above.
    if (c.endsInText) {
        EXPECT_TRUE(lastVisibleBlock(view.document()).text().endsWith("09:15"));
    }
}

// A closing heading counts as not ending in text, just like a table or code. Of these cases, the
// paragraph and the list item carry the trailer.
INSTANTIATE_TEST_SUITE_P(Cases, MarkdownViewTrailer,
                         ::testing::Values(TrailerCase{"Paragraph", "# Title\nSome words", true},
                                           TrailerCase{"List", "Intro\n- a\n- b", true},
                                           TrailerCase{"Heading", "Words\n## Title", false},
                                           TrailerCase{"Table", "Words\n| a | b |", false},
                                           TrailerCase{"Code", "Words\n```\nx = 1\n```", false},
                                           TrailerCase{"Empty", "", false}),
                         [](const ::testing::TestParamInfo<TrailerCase>& info) { return std::string(info.param.name); });

TEST(MarkdownView, EmptyTextTakesNoSpace)
{
    // A trailer is passed on purpose: with no text to follow, it must neither appear nor add
    // height.
    MarkdownView view(QString(), Styled::of("12:00"));
    EXPECT_EQ(view.heightForWidth(300), 0);
    EXPECT_EQ(view.sizeHint().height(), 0);
    EXPECT_TRUE(view.document()->toPlainText().isEmpty());
    EXPECT_TRUE(view.blocks().isEmpty());
}

TEST(MarkdownView, RebuildsOnlyOnRealChange)
{
    MarkdownView view("Hello **there**");
    // Both spies are attached after construction, so the first build is not counted.
    QSignalSpy spy(view.document(), &QTextDocument::contentsChanged);
    QSignalSpy rebuilt(&view, &MarkdownView::shown);
    // These three calls hand the view what it already holds, the empty trailer and names being its
    // defaults, so neither signal may fire.
    view.setText("Hello **there**");
    view.setTrailer({});
    view.setMentions({});
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(rebuilt.count(), 0);
    // No names are known yet, so the "@Ada" stays as typed. The names set below must turn the same
    // text into a mention without another setText.
    view.setText("Hello @Ada");
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(view.document()->toPlainText(), "Hello @Ada");
    view.setMentions({{"Ada"}, {}});
    EXPECT_EQ(view.document()->toPlainText(), "Hello Ada");
    view.setTrailer(Styled::of(" now"));
    EXPECT_EQ(view.document()->toPlainText(), "Hello Ada now");
}

TEST(MarkdownView, ASelectionSurvivesTrailerAndPaletteChanges)
{
    // The sentence comes once as the whole document and once as a list item after a table, so the
    // selection is also tested well away from the document's start.
    for (const QString& text : {QString("Ask @Ada about [the plan](https://example.org/plan) today"),
                               QString("| a | b |\n\n- Ask @Ada about [the plan](https://example.org/plan) today")}) {
        MarkdownView view(text, Styled::of(" 09:15"), Mentions::Names{{"Ada"}, {}});
        // Document and browser are fetched once and used after each change below, so the view has
        // to update them in place and not replace them.
        QTextDocument* doc = view.document();
        auto* browser = view.findChild<QTextBrowser*>();
        ASSERT_TRUE(browser);
        const std::optional<Found> ada = find(doc, "Ada");
        ASSERT_TRUE(ada);
        QTextCursor selection(doc);
        selection.setPosition(ada->fragment.position());
        // "Ada about" is 3 + 1 + 5 = 9 characters. It runs from the mention into plain text, so
        // the selection spans two fragments.
        selection.setPosition(ada->fragment.position() + 9, QTextCursor::KeepAnchor);
        browser->setTextCursor(selection);
        ASSERT_EQ(browser->textCursor().selectedText(), "Ada about");

        // The trailer lies after the selection, so exchanging it for a longer one must leave the
        // selected positions alone.
        view.setTrailer(Styled::of("  10:42, edited"));
        EXPECT_TRUE(lastVisibleBlock(doc).text().endsWith("today  10:42, edited")) << text.toStdString();
        EXPECT_EQ(browser->textCursor().selectedText(), "Ada about") << text.toStdString();

        QPalette palette = view.palette();
        // Each role reaches a different place: Highlight colours the mention, Link the link, and
        // WindowText becomes the browser's Text colour. Three distinct colours show up a mix-up
        // between them.
        palette.setColor(QPalette::Highlight, QColor(200, 30, 30));
        palette.setColor(QPalette::Link, QColor(20, 120, 20));
        palette.setColor(QPalette::WindowText, QColor(10, 10, 90));
        view.setPalette(palette);
        EXPECT_EQ(browser->textCursor().selectedText(), "Ada about") << text.toStdString();
        EXPECT_EQ(formatOf(doc, "Ada").foreground().color(), QColor(200, 30, 30));
        EXPECT_EQ(formatOf(doc, "the plan").foreground().color(), QColor(20, 120, 20));
        // Recolouring must merge into the link's format and not replace it, or the address would
        // be lost.
        EXPECT_EQ(formatOf(doc, "the plan").anchorHref(), "https://example.org/plan");
        EXPECT_EQ(browser->palette().color(QPalette::Text), QColor(10, 10, 90));

        // An empty trailer takes the old one out again, leaving the paragraph to end in its own
        // last word.
        view.setTrailer({});
        EXPECT_TRUE(lastVisibleBlock(doc).text().endsWith("the plan today")) << text.toStdString();
        EXPECT_EQ(browser->textCursor().selectedText(), "Ada about") << text.toStdString();
    }
}

TEST(MarkdownView, ATrailerThatIsNotShownLeavesTheDocumentAlone)
{
    MarkdownView view("Words\n```\nx = 1\n```");
    QSignalSpy spy(view.document(), &QTextDocument::contentsChanged);
    view.setTrailer(Styled::of(" 09:15"));
    // The code block comes last, so the trailer is stored without touching the document. Its value
    // must still be kept, because the next setText brings it into view.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(view.trailer(), Styled::of(" 09:15"));
    view.setText("Words");  // now it ends in text: the stored trailer shows
    EXPECT_EQ(lastVisibleBlock(view.document()).text(), "Words 09:15");
    // Sizes follow a trailer changed in place.
    const int oneLine = view.heightForWidth(300);
    // Eight times 26 characters gives 208, far more than fits a line at 300. The same width is
    // asked about before and after, so a height remembered from the shorter trailer would fail
    // here.
    view.setTrailer(Styled::of(QString(" and a much longer trailer").repeated(8)));
    EXPECT_GT(view.heightForWidth(300), oneLine);
}

TEST(MarkdownView, ATableOrCodeBlockAloneHasNoEmptyLineAroundIt)
{
    struct Case {
        QString text;
        QString first, last;  // the first and last line of content
        // Distance from the panel's edge to its text, which differs between code and tables.
        qreal padding;
    };
    for (const Case& c : {Case{"```\nx\ny\n```", "x", "y", 8}, Case{"| a |\n| b |", "a", "b", 10}}) {
        MarkdownView view(c.text);
        QTextDocument* doc = view.document();
        // Fixes the width first, so that the rectangles read below and the height asked of the
        // view belong to the same layout.
        doc->setTextWidth(300);
        QAbstractTextDocumentLayout* layout = doc->documentLayout();
        const std::optional<Found> first = find(doc, c.first), last = find(doc, c.last);
        ASSERT_TRUE(first && last);
        // An empty paragraph ahead of the panel would push the first line down by its own height,
        // so the top must equal the padding exactly.
        EXPECT_EQ(layout->blockBoundingRect(first->block).top(), c.padding) << c.text.toStdString();
        // Widget heights are whole numbers, so the sum is rounded up: a last line ending at 41.2
        // with a padding of 8 gives 49.2, hence 50.
        EXPECT_EQ(view.heightForWidth(300), qCeil(layout->blockBoundingRect(last->block).bottom() + c.padding)) << c.text.toStdString();
    }
}

TEST(MarkdownView, BlocksAreTenApartWhateverTheirKind)
{
    // The order brings together paragraph and table, table and paragraph, paragraph and code, code
    // and table, then table and list. The digits keep each piece unique, so a lookup cannot hit
    // another block.
    MarkdownView view("Intro\n| a1 |\n| b2 |\nmiddle\n```\nx5\n```\n| c3 |\n| d4 |\n- end");
    QTextDocument* doc = view.document();
    view.heightForWidth(300);  // the view lays its document out at the width asked for
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    // Rectangles cover the text and leave out the panel around it, so the padding has to be taken
    // off or added to reach the panel's edge. If "Intro" ends at 20, the panel starts at 30 and
    // "a1" at 40: 40 - 10 - 20 = 10.
    auto rect = [&](const char* piece) {
        const std::optional<Found> f = find(doc, piece);
        EXPECT_TRUE(f) << piece;
        return f ? layout->blockBoundingRect(f->block) : QRectF();
    };
    // Tables are padded 10, code 8.
    EXPECT_EQ(rect("a1").top() - 10 - rect("Intro").bottom(), 10);
    EXPECT_EQ(rect("middle").top() - (rect("b2").bottom() + 10), 10);
    EXPECT_EQ(rect("x5").top() - 8 - rect("middle").bottom(), 10);
    EXPECT_EQ(rect("c3").top() - 10 - (rect("x5").bottom() + 8), 10);
    EXPECT_EQ(rect("end").top() - (rect("d4").bottom() + 10), 10);
    // A list item has no panel, so the view ends right at its text, with no gap after the last
    // block.
    EXPECT_EQ(view.heightForWidth(300), qCeil(rect("end").bottom()));
}

// Stands in for the desktop's URL handler.
class OpenedLinks : public QObject {
    Q_OBJECT
public:
    // Keeps each call in order, so a link opened twice by one click would show as two entries.
    QList<QUrl> urls;
public Q_SLOTS:
    // Found by its name at run time through the meta-object, so it must remain a slot called
    // "open" that takes a QUrl; the compiler will not notice a rename.
    void open(const QUrl& url) { urls << url; }
};

TEST(MarkdownView, ClickingALinkOpensItWithTheDesktop)
{
    OpenedLinks opened;
    QDesktopServices::setUrlHandler("https", &opened, "open");
    MarkdownView view("Read [the guide](https://example.org/guide) first.");
    // Rendering gives the browser its size and layout, which the cursor rectangle below depends
    // on.
    Render::grab(&view, QSize(400, view.heightForWidth(400)));
    auto* browser = view.findChild<QTextBrowser*>();
    ASSERT_TRUE(browser);
    const std::optional<Found> link = find(view.document(), "the guide");
    ASSERT_TRUE(link);
    QTextCursor at(view.document());
    // Two characters in, the point lies inside the link's text and not on its edge.
    at.setPosition(link->fragment.position() + 2);
    const QPoint point = browser->cursorRect(at).center();
    // cursorRect answers in viewport coordinates, so the click is sent to the viewport and not to
    // the browser.
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, point);
    // The handler is registered for the whole process, so it is taken down before later tests run.
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl("https://example.org/guide")});
}

// The widths the document was laid out at, in order: the document's layout
// announces each pass over it.
struct LayoutLog {
    QList<int> widths;
    // The connection holds this object's address, so the log has to stay where it was built: a
    // copy would receive no further widths.
    explicit LayoutLog(QTextDocument* doc)
    {
        // The width is read while the pass is being announced. A pass made with no width set is
        // logged as -1, which the test's check of permitted widths rejects.
        QObject::connect(doc->documentLayout(), &QAbstractTextDocumentLayout::update, doc,
                         [this, doc] { widths << int(doc->textWidth()); });
    }
};

struct OnceCase {
    const char* name;
    QString text;
    // Width of the window and so the most the view can get; a case that leaves it out uses 420.
    int column = 420;
};

class MarkdownViewLayouts : public testing::TestWithParam<OnceCase> {};

// As a reply's bubble makes it: names, text and stamp set, then shown left-aligned
// in a column. Each width is laid out once, the document is
// drawn at the width it is shown at, and the height the column gave it is the
// document's.
TEST_P(MarkdownViewLayouts, EachWidthIsLaidOutOnce)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* view = new MarkdownView(&window);
    view->setMentions({{"Ada"}, {}});
    view->setText(GetParam().text);
    // Attached once the names and text are set but ahead of the trailer, so a pass caused by
    // setTrailer or by showing the window counts.
    const LayoutLog log(view->document());
    view->setTrailer(Styled::of(" 09:15"));
    // Left alignment lets the view take the width it hints at instead of filling the column, and
    // the stretch below takes up the spare height, so the view's height is its own.
    column->addWidget(view, 0, Qt::AlignLeft);
    column->addStretch(1);
    window.resize(GetParam().column, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Delivers layout requests still in the queue. The repaint then paints at once, so a pass made
    // while painting is logged before the checks.
    QCoreApplication::processEvents();
    view->repaint();

    const int shown = view->width();
    EXPECT_EQ(int(view->document()->textWidth()), shown);
    EXPECT_EQ(view->height(), int(std::ceil(view->document()->size().height())));
    // Sorted and stripped of repeats, the list shrinks if a width came twice: 420, 380, 420 leaves
    // two of three, and the sizes differ.
    QList<int> distinct = log.widths;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(distinct.size(), log.widths.size()) << "laid out twice at one width";
    for (int w : log.widths) EXPECT_TRUE(w == shown || w == MarkdownView::kHintWidth) << w << " shown at " << shown;
    // One pass may serve the size hint and one the shown width; where the two widths are equal, a
    // single pass has to do.
    EXPECT_LE(log.widths.size(), 2);

    // Asked again, or made taller: nothing is laid out.
    const qsizetype before = log.widths.size();
    view->heightForWidth(shown);
    view->sizeHint();
    // The height alone changes, from 600 to 700, so the document's width stays valid.
    window.resize(GetParam().column, 700);
    QCoreApplication::processEvents();
    view->repaint();
    EXPECT_EQ(log.widths.size(), before);

    // A narrower column: once more, at the new width.
    window.resize(shown - 40, 700);
    QCoreApplication::processEvents();
    view->repaint();
    // Makes sure the view really became narrower; otherwise the check for one new pass would be
    // testing nothing.
    ASSERT_LT(view->width(), shown);
    // Skipping the passes counted before leaves those caused by the resize: exactly one, at the
    // new width.
    EXPECT_EQ(log.widths.mid(before), QList<int>{view->width()});
    EXPECT_EQ(view->height(), int(std::ceil(view->document()->size().height())));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MarkdownViewLayouts,
    testing::Values(
        OnceCase{"short", "## Today\n\nNothing much happened."},
        // Asked at a column wider than the hint's layout, with no line broken there.
        OnceCase{"shortInAWideColumn", "## Today\n\nNothing much happened.\n\n- one\n- two", 900},
        OnceCase{"wrapping", "## Today\n\nThe release went out on time and @Ada wrote the notes for it, which "
                             "took most of the afternoon because the list of changes was long.\n\n- one\n- two"},
        OnceCase{"table", "Figures:\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nThat is all."}),
    [](const testing::TestParamInfo<OnceCase>& info) { return std::string(info.param.name); });

}  // namespace

#include "MarkdownView_test.moc"

namespace {

struct BrokenWord {
    QString word;
    qreal needs = 0;  // across, in its cell's font
    qreal has = 0;    // the room its cell's line had
};

// The words of a table's cells that a line breaks inside.
QList<BrokenWord> brokenWords(QTextTable* table)
{
    QList<BrokenWord> broken;
    for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // Taken from the cell's first character, so a bold header is measured in bold. Text in
            // another font later in the cell would be measured with this one too.
            const QFontMetricsF metrics(cell.firstCursorPosition().charFormat().font());
            // One past the cell's last block. It may be invalid at the document's end, so the loop
            // tests for both.
            const QTextBlock end = cell.lastCursorPosition().block().next();
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid() && b != end; b = b.next()) {
                const QTextLayout* layout = b.layout();
                const QString text = b.text();
                // The last line is left out: it stops where the text stops, which is not a break.
                for (int i = 0; i + 1 < layout->lineCount(); ++i) {
                    const QTextLine line = layout->lineAt(i);
                    const int at = line.textStart() + line.textLength();
                    // A space just before the break means it fell between words. "Price change"
                    // broken after "Price " has at = 6 and a space at 5, so it is skipped.
                    if (at == 0 || text.at(at - 1).isSpace()) continue;
                    // Walks out from the break to the spaces on either side to recover the whole
                    // word. "Unchan" and "ged" on two lines give at = 6, from = 0 and to = 9, so
                    // "Unchanged". A word broken over three lines is listed twice, once for each
                    // break.
                    int from = at, to = at;
                    while (from > 0 && !text.at(from - 1).isSpace()) --from;
                    while (to < text.size() && !text.at(to).isSpace()) ++to;
                    const QString word = text.mid(from, to - from);
                    broken << BrokenWord{word, metrics.horizontalAdvance(word), line.width()};
                }
            }
        }
    return broken;
}

// What the table needs across to show every word whole: each column's widest word,
// the gaps between the columns and the panel's padding.
qreal wordsWhole(QTextTable* table)
{
    // Padding of 10 on both sides plus 14 between neighbouring columns: 48 for three columns, 34
    // for two.
    qreal needs = 2 * 10 + 14 * (table->columns() - 1);
    for (int c = 0; c < table->columns(); ++c) {
        qreal widest = 0;
        for (int r = 0; r < table->rows(); ++r) {
            const QTextTableCell cell = table->cellAt(r, c);
            const QFontMetricsF metrics(cell.firstCursorPosition().charFormat().font());
            for (const QString& word : cell.firstCursorPosition().block().text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                widest = std::max(widest, metrics.horizontalAdvance(word));
        }
        // Rounded up for each column, so fractions of a unit cannot make the threshold too low.
        needs += std::ceil(widest);
    }
    return needs;
}

}  // namespace

// A table narrower than its text wraps its cells between words, as a paragraph does,
// wherever the width leaves every column room for its widest word; narrower still,
// only words wider than their cell are broken. The cells keep to the view.
TEST(MarkdownView, TableCellsWrapBetweenWords)
{
    const QList<std::pair<QString, QString>> cases{
        {"prices", "| Competitor | Price change | Market |\n|---|---|---|\n"
                   "| Northwind Traders | Raised by eight percent | Germany and Austria |\n"
                   "| Contoso | Unchanged since November | Everywhere |\n| Fabrikam | Down by a third | UK |\n"},
        // A long word in a column of long text, beside another column of long text.
        {"changes", "| Change | Why |\n|---|---|\n"
                    "| Internationalisation of the settings window | The translators asked for every label in one "
                    "place, so that nothing is left in English |\n"},
    };
    for (const auto& [name, text] : cases) {
        int whole = 0;  // widths at which every word could be whole
        // Nineteen widths, from 160 to 430. The 265 whose picture is saved is the eighth of them,
        // so another start or step may skip it.
        for (int width = 160; width <= 440; width += 15) {
            // A new view for each width keeps the layout of the previous one from influencing the
            // result.
            MarkdownView view(text);
            const QImage image = Render::grab(&view, QSize(width, view.heightForWidth(width)));
            if (width == 265) Render::save(image, "markdown-table-" + name);
            // value(0) gives null when there is no table, which the assertion catches before the
            // pointer is used.
            QTextTable* table = tables(view.document()).value(0);
            ASSERT_TRUE(table);
            const std::string at = name.toStdString() + " at " + std::to_string(width);
            const QList<BrokenWord> broken = brokenWords(table);
            // Holds at all widths, even the narrowest: a word may be broken when it is wider than
            // the line it had, and not otherwise.
            for (const BrokenWord& b : broken)
                EXPECT_GT(b.needs, b.has) << at << ": \"" << b.word.toStdString() << "\" broken in a cell it fits (" << b.needs
                                          << " in " << b.has << ")";
            if (width >= wordsWhole(table)) {
                ++whole;
                EXPECT_TRUE(broken.isEmpty()) << at << ": \"" << broken.value(0).word.toStdString() << "\" broken";
            }
            QAbstractTextDocumentLayout* layout = view.document()->documentLayout();
            for (int r = 0; r < table->rows(); ++r)
                EXPECT_LE(layout->blockBoundingRect(table->cellAt(r, table->columns() - 1).firstCursorPosition().block()).right(),
                          width - 10 + 0.5)
                    << at;
        }
        // Without this, a threshold above the tested widths would skip the stricter check each
        // time and the test would still pass.
        EXPECT_GE(whole, 5) << name.toStdString();
    }
}
