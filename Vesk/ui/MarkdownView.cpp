#include "ui/MarkdownView.h"

#include "app/MarkdownCut.h"
#include "base/Files.h"
#include "platform/Workspace.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QtConcurrent>
#include <QDesktopServices>
#include <QEvent>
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
constexpr int kHintWidth = 560;
constexpr int kSpacerProperty = QTextFormat::UserProperty + 1;
// Runs coloured from the palette (mentions, links) carry the role they take it
// from, so a palette change recolours them in place.
constexpr int kColorRoleProperty = QTextFormat::UserProperty + 2;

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

struct MarkdownPanel {
    QTextFrame* frame = nullptr;
    qreal radius = 0;
};

// The document's surface: a read-only browser that also paints the panels behind
// tables and code blocks, and lets wheel events through to whatever scrolls it.
class MarkdownSurface : public QTextBrowser {
public:
    QList<MarkdownPanel> panels;

    explicit MarkdownSurface(QWidget* parent) : QTextBrowser(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!panels.isEmpty()) {
            QPainter p(viewport());
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
            for (const MarkdownPanel& panel : panels) paintPanel(p, panel);
        }
        QTextBrowser::paintEvent(event);
    }

    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    void paintPanel(QPainter& p, const MarkdownPanel& panel)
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
};

namespace {

// What the document is built from besides the blocks.
struct Look {
    QFont font;
    StyledText trailer;
    Mentions::Names mentions;
};

struct Filled {
    QList<MarkdownPanel> panels;
    int trailerAt = -1;  // where the trailer starts; -1 when the text does not end in text
};

constexpr int kNoticeGap = 6;

// Documents built on a worker thread belong to the main thread by the time they
// can be dropped; one dropped anywhere else is left to its own thread.
struct LaterDelete {
    void operator()(QTextDocument* doc) const
    {
        if (doc->thread() == QThread::currentThread()) delete doc;
        else doc->deleteLater();
    }
};
using DocPtr = std::unique_ptr<QTextDocument, LaterDelete>;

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


}  // namespace

// Both documents of one text, with the twin already laid out at the widths the
// view is likely to be asked for first.
struct MarkdownView::Built {
    DocPtr shown;
    DocPtr measure;
    Filled filled;
    bool empty = true;
    QSize hint;
    int width = 0;   // the width `height` was measured at; 0 for none
    int height = 0;
};

namespace {

// Builds the documents of `shown` without touching a widget, so a worker thread
// can do it. Documents are filled before they have a layout: a layout attached
// while filling would lay the document out again at every insertion.
std::shared_ptr<MarkdownView::Built> build(const QString& shown, const Look& look, int width)
{
    auto built = std::make_shared<MarkdownView::Built>();
    const QList<Markdown::Block> blocks = Markdown::blocks(shown);
    built->empty = blocks.isEmpty();
    built->shown.reset(new QTextDocument);
    built->measure.reset(new QTextDocument);
    built->filled = fill(built->shown.get(), blocks, look);
    fill(built->measure.get(), blocks, look);
    if (!built->empty) {
        QTextDocument* m = built->measure.get();
        m->setTextWidth(kHintWidth);
        const int hintWidth = std::min(kHintWidth, int(std::ceil(m->idealWidth())));
        m->setTextWidth(hintWidth);
        built->hint = QSize(hintWidth, int(std::ceil(m->size().height())));
        if (width > 0 && width != hintWidth) {
            m->setTextWidth(width);
            built->width = width;
            built->height = int(std::ceil(m->size().height()));
        }
    }
    return built;
}

QString noticeText()
{
    return QStringLiteral("Only the first %1 KB of this reply are shown. <a href=\"whole\">Open the whole reply</a>")
        .arg(Markdown::kShownLimit / 1024);
}

}  // namespace

MarkdownView::MarkdownView(QWidget* parent) : MarkdownView(QString(), {}, {}, parent) {}

MarkdownView::MarkdownView(const QString& text, const StyledText& trailer, const Mentions::Names& mentions, QWidget* parent)
    : QWidget(parent), m_text(text), m_trailer(trailer), m_mentions(mentions)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_surface = new MarkdownSurface(this);
    m_surface->setFrameShape(QFrame::NoFrame);
    m_surface->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_surface->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_surface->viewport()->setAutoFillBackground(false);
    m_surface->setFocusPolicy(Qt::ClickFocus);
    m_surface->setOpenLinks(false);
    m_surface->setUndoRedoEnabled(false);
    m_surface->document()->setUndoRedoEnabled(false);
    connect(m_surface, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (!url.isRelative()) QDesktopServices::openUrl(url);
    });

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("cutNotice"));
    m_notice->setWordWrap(true);
    m_notice->setTextFormat(Qt::RichText);
    m_notice->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_notice->setForegroundRole(QPalette::PlaceholderText);
    m_notice->hide();
    connect(m_notice, &QLabel::linkActivated, this, [this] { openWhole(); });

    rebuild();
}

MarkdownView::~MarkdownView() = default;

void MarkdownView::setText(const QString& text)
{
    if (text == m_text) return;
    m_text = text;
    m_wholeFile.clear();
    rebuild();
}

void MarkdownView::setSourceFile(const QString& path)
{
    m_sourceFile = path;
}

QString MarkdownView::cutNotice() const
{
    return m_cut ? m_notice->text() : QString();
}

bool MarkdownView::openWhole()
{
    if (!m_cut) return false;
    if (!m_sourceFile.isEmpty()) return Workspace::shared().openFile(m_sourceFile);
    if (m_wholeFile.isEmpty()) {
        static int written = 0;
        const QString path = QDir::tempPath() + QStringLiteral("/vesk-reply-%1-%2.md")
                                                    .arg(QCoreApplication::applicationPid())
                                                    .arg(++written);
        if (!Files::writeAtomic(path, m_text.toUtf8(), Files::Private)) return false;
        m_wholeFile = path;
    }
    return Workspace::shared().openFile(m_wholeFile);
}

bool MarkdownView::endsInText() const
{
    if (m_cut) return false;
    if (m_endsInText < 0) m_endsInText = Markdown::endsInText(m_shown) ? 1 : 0;
    return m_endsInText == 1;
}

void MarkdownView::setTrailer(const StyledText& trailer)
{
    if (trailer == m_trailer) return;
    const StyledText old = m_trailer;
    m_trailer = trailer;
    // A worker building the document took the old trailer with it: build again.
    if (m_pending) rebuild();
    else replaceTrailer(old);
}

void MarkdownView::replaceTrailer(const StyledText& old)
{
    if (m_trailerAt < 0) return;  // not shown
    for (QTextDocument* doc : {m_surface->document(), m_measure.get()}) {
        QTextCursor c(doc);
        c.setPosition(m_trailerAt);
        c.setPosition(m_trailerAt + int(Styled::plain(old).size()), QTextCursor::KeepAnchor);
        c.removeSelectedText();
        insertRuns(c, m_trailer);
    }
    m_heights.clear();
    m_hint = QSize();
    recolour(m_surface->document(), palette());
    updateGeometry();
    m_surface->viewport()->update();
}

void MarkdownView::applyPalette()
{
    QPalette surfacePalette = palette();
    surfacePalette.setBrush(QPalette::Base, Qt::transparent);
    surfacePalette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    m_surface->setPalette(surfacePalette);
    recolour(m_surface->document(), palette());
    m_surface->viewport()->update();
}

void MarkdownView::setMentions(const Mentions::Names& mentions)
{
    if (mentions == m_mentions) return;
    m_mentions = mentions;
    rebuild();
}

QTextDocument* MarkdownView::document() const
{
    return m_surface->document();
}

void MarkdownView::rebuild()
{
    const Markdown::Head head = Markdown::head(m_text);
    m_shown = head.text;
    m_cut = head.cut;
    m_endsInText = -1;
    m_surface->setFont(font());
    const quint64 generation = ++m_generation;
    const Look look{font(), m_trailer, m_mentions};
    if (m_shown.size() <= kInPlaceLimit) {
        m_pending = 0;
        const std::shared_ptr<Built> built = build(m_shown, look, width());
        apply(*built);
        return;
    }
    // Long: a worker builds the documents and hands them to the main thread; an
    // answer for a text that has been replaced since, or a view that is gone, is dropped.
    m_pending = generation;
    QPointer<MarkdownView> self(this);
    QThread* main = thread();
    (void)QtConcurrent::run([self, generation, shown = m_shown, look, width = width(), main] {
        std::shared_ptr<Built> built = build(shown, look, width);
        built->shown->moveToThread(main);
        built->measure->moveToThread(main);
        // The answer holds the only reference, so the documents end on the main thread.
        auto deliver = [self, generation, built = std::move(built)] {
            if (self && self->m_pending == generation) self->apply(*built);
        };
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(deliver), Qt::QueuedConnection);
    });
}

void MarkdownView::apply(Built& built)
{
    m_pending = 0;
    QTextDocument* doc = built.shown.release();
    doc->setParent(m_surface);
    const QPointer<QTextDocument> old = m_surface->document();
    m_surface->panels = built.filled.panels;
    m_surface->setDocument(doc);
    if (old && old != doc && old->parent() == m_surface) delete old.data();
    m_measure.reset(built.measure.release());
    m_trailerAt = built.filled.trailerAt;
    m_empty = built.empty;
    m_heights.clear();
    m_hint = built.empty ? QSize(0, 0) : built.hint;
    if (!built.empty) m_heights.insert(built.hint.width(), built.hint.height());
    if (built.width > 0) m_heights.insert(built.width, built.height);
    m_notice->setText(noticeText());
    m_notice->setVisible(m_cut);
    applyPalette();
    placeChildren();
    updateGeometry();
    emit shown();
}

int MarkdownView::noticeHeight(int width) const
{
    return m_cut ? m_notice->heightForWidth(std::max(width, 1)) + kNoticeGap : 0;
}

int MarkdownView::heightForWidth(int width) const
{
    width = std::max(width, 1);
    if (m_empty || !m_measure) return noticeHeight(width);
    auto it = m_heights.constFind(width);
    if (it == m_heights.cend()) {
        if (m_measure->textWidth() != width) m_measure->setTextWidth(width);
        it = m_heights.insert(width, int(std::ceil(m_measure->size().height())));
    }
    return *it + noticeHeight(width);
}

QSize MarkdownView::sizeHint() const
{
    if (m_empty || !m_measure) return m_cut ? QSize(kHintWidth, noticeHeight(kHintWidth)) : QSize(0, 0);
    if (!m_hint.isValid()) {
        m_measure->setTextWidth(kHintWidth);
        const int width = std::min(kHintWidth, int(std::ceil(m_measure->idealWidth())));
        m_measure->setTextWidth(width);
        m_hint = QSize(width, int(std::ceil(m_measure->size().height())));
        m_heights.insert(width, m_hint.height());
    }
    return QSize(m_hint.width(), m_hint.height() + noticeHeight(m_hint.width()));
}

QSize MarkdownView::minimumSizeHint() const
{
    return QSize(0, 0);
}

void MarkdownView::placeChildren()
{
    const int notice = noticeHeight(width());
    m_surface->setGeometry(0, 0, width(), std::max(0, height() - notice));
    if (m_cut) m_notice->setGeometry(0, height() - notice + kNoticeGap, width(), notice - kNoticeGap);
}

void MarkdownView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void MarkdownView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        rebuild();
        break;
    case QEvent::PaletteChange:
        applyPalette();
        break;
    default:
        break;
    }
}
