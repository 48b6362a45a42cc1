#include "ui/MarkdownView.h"

#include "app/MarkdownCut.h"
#include "base/Files.h"
#include "base/Text.h"
#include "platform/Workspace.h"
#include "ui/MarkdownDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QtConcurrent>
#include <QDesktopServices>
#include <QEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>
#include <cmath>
#include <limits>

using MarkdownDocument::Filled;
using MarkdownDocument::Look;
using MarkdownDocument::fill;
using MarkdownDocument::fitTables;
using MarkdownDocument::insertRuns;
using MarkdownDocument::recolour;

namespace {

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

// Builds a long text's documents without touching a widget, so a worker thread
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
        const auto layOut = [m](int at) {
            fitTables(m, at);
            m->setTextWidth(at);
        };
        constexpr int hintAt = MarkdownView::kHintWidth;
        layOut(hintAt);
        const int hintWidth = std::min(hintAt, int(std::ceil(m->idealWidth())));
        layOut(hintWidth);
        built->hint = QSize(hintWidth, int(std::ceil(m->size().height())));
        if (width > 0 && width != hintWidth) {
            layOut(width);
            built->width = width;
            built->height = int(std::ceil(m->size().height()));
        }
    }
    return built;
}

// A screen reader reads a reply by its name: its words on one line, the head of a
// long one (its text interface holds the rest).
QString heardAs(const QString& plain)
{
    constexpr int most = 1000;
    const QString line = plain.left(4 * most).simplified();
    const QString head = Text::graphemeCut(line, most);
    return head.size() < line.size() || plain.size() > 4 * most ? head + QStringLiteral("…") : head;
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
    // The view says when and at which width its document is laid out; the
    // browser would lay it out again at every resize and every new document.
    m_surface->setLineWrapMode(QTextEdit::FixedPixelWidth);
    m_surface->viewport()->installEventFilter(this);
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
        if (!doc) continue;
        QTextCursor c(doc);
        c.setPosition(m_trailerAt);
        c.setPosition(m_trailerAt + int(Styled::plain(old).size()), QTextCursor::KeepAnchor);
        c.removeSelectedText();
        insertRuns(c, m_trailer);
    }
    forgetSizes();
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
        fillInPlace(look);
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

void MarkdownView::fillInPlace(const Look& look)
{
    const QList<Markdown::Block> blocks = Markdown::blocks(m_shown);
    const bool empty = blocks.isEmpty();
    // An empty text over an empty document: nothing to make (a new view, mentions
    // set before the text).
    if (!empty || !m_empty || m_measure) {
        // Given to the browser while empty, so taking it lays nothing out, and filled
        // without a width, so filling lays nothing out either: the first width asked
        // for is the first layout.
        QTextDocument* doc = new QTextDocument(m_surface);
        doc->setUndoRedoEnabled(false);
        const QPointer<QTextDocument> old = m_surface->document();
        m_surface->setDocument(doc);
        if (old && old != doc && old->parent() == m_surface) delete old.data();
        doc->setPageSize(QSizeF(0, 0));
        m_laidWidth = -1;
        const Filled filled = empty ? Filled{} : fill(doc, blocks, look);
        m_surface->panels = filled.panels;
        m_trailerAt = filled.trailerAt;
    }
    m_measure.reset();
    m_empty = empty;
    forgetSizes();
    finish();
}

void MarkdownView::apply(Built& built)
{
    m_pending = 0;
    QTextDocument* doc = built.shown.release();
    doc->setParent(m_surface);
    const QPointer<QTextDocument> old = m_surface->document();
    m_surface->panels = built.filled.panels;
    // The browser lays a document out as it takes it: at the width it will be shown at.
    const int target = std::max(1, testAttribute(Qt::WA_Resized) || isVisible() ? width() : built.hint.width());
    if (m_surface->lineWrapColumnOrWidth() != target) m_surface->setLineWrapColumnOrWidth(target);
    fitTables(doc, target);
    m_surface->setDocument(doc);
    m_laidWidth = target;
    if (old && old != doc && old->parent() == m_surface) delete old.data();
    m_measure.reset(built.measure.release());
    m_trailerAt = built.filled.trailerAt;
    m_empty = built.empty;
    forgetSizes();
    m_hint = built.empty ? QSize(0, 0) : built.hint;
    if (!built.empty) m_heights.insert(built.hint.width(), built.hint.height());
    if (built.width > 0) m_heights.insert(built.width, built.height);
    finish();
}

// What follows a new document, short or long.
void MarkdownView::finish()
{
    if (m_cut && m_notice->text().isEmpty()) m_notice->setText(noticeText());
    m_notice->setVisible(m_cut);
    m_surface->setAccessibleName(heardAs(m_surface->document()->toPlainText()));
    m_surface->setFocusPolicy(m_empty ? Qt::NoFocus : Qt::ClickFocus);  // nothing to select or read
    applyPalette();
    placeChildren();
    updateGeometry();
    emit shown();
}

void MarkdownView::forgetSizes()
{
    m_heights.clear();
    m_hint = QSize();
    m_fitFrom = m_fitTo = m_fitHeight = 0;
}

void MarkdownView::layOutAt(int width) const
{
    if (m_laidWidth == width) return;
    m_laidWidth = width;
    fitTables(document(), width);
    // Sets the document's width, which lays it out.
    m_surface->setLineWrapColumnOrWidth(width);
}

int MarkdownView::noticeHeight(int width) const
{
    return m_cut ? m_notice->heightForWidth(std::max(width, 1)) + kNoticeGap : 0;
}

int MarkdownView::heightForWidth(int width) const
{
    width = std::max(width, 1);
    if (m_empty) return noticeHeight(width);
    auto it = m_heights.constFind(width);
    if (it == m_heights.cend()) {
        int height = 0;
        if (m_fitTo > 0 && width >= m_fitFrom && width <= m_fitTo) {
            height = m_fitHeight;
        } else if (m_measure) {
            if (m_measure->textWidth() != width) {
                fitTables(m_measure.get(), width);
                m_measure->setTextWidth(width);
            }
            height = int(std::ceil(m_measure->size().height()));
        } else {
            // Laid out where it will most likely be shown: the layout asks at the width it gives.
            layOutAt(width);
            height = int(std::ceil(document()->size().height()));
        }
        it = m_heights.insert(width, height);
    }
    return *it + noticeHeight(width);
}

QSize MarkdownView::sizeHint() const
{
    if (m_empty) return m_cut ? QSize(kHintWidth, noticeHeight(kHintWidth)) : QSize(0, 0);
    if (!m_hint.isValid()) {
        QTextDocument* doc = m_measure ? m_measure.get() : document();
        if (m_measure) {
            fitTables(m_measure.get(), kHintWidth);
            m_measure->setTextWidth(kHintWidth);
        } else {
            layOutAt(kHintWidth);
        }
        const int height = int(std::ceil(doc->size().height()));
        const int width = std::min(kHintWidth, int(std::ceil(doc->idealWidth())));
        m_hint = QSize(width, height);
        m_heights.insert(kHintWidth, height);
        // Nothing is wider than the hint's width, so at any width from it up to the
        // hint layout's the lines break alike and the height is the same; wider too
        // when no line was broken. Only the drawing follows the width, laid out again
        // when shown.
        bool broken = false;
        for (QTextBlock b = doc->begin(); b.isValid() && !broken; b = b.next())
            broken = b.layout() && b.layout()->lineCount() > 1;
        m_heights.insert(width, height);
        m_fitFrom = width;
        m_fitTo = broken ? kHintWidth : std::numeric_limits<int>::max();
        m_fitHeight = height;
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
    if (!m_empty && isVisible()) layOutAt(std::max(width(), 1));
}

bool MarkdownView::eventFilter(QObject* watched, QEvent* event)
{
    // Drawn at the width it is shown at, whatever width was asked about last.
    if (event->type() == QEvent::Paint && watched == m_surface->viewport() && !m_empty)
        layOutAt(std::max(m_surface->viewport()->width(), 1));
    return QWidget::eventFilter(watched, event);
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
