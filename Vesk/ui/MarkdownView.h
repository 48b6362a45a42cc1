#pragma once
#include "app/Markdown.h"
#include "app/Mentions.h"
#include "app/StyledText.h"

#include <QHash>
#include <QWidget>
#include <memory>

class QLabel;
class QTextDocument;
class MarkdownSurface;
struct MarkdownPanel;
namespace MarkdownDocument {
struct Look;
}

// Renders an agent's Markdown reply as one read-only, selectable document:
// the blocks of Markdown::blocks with inline styling and mentions, and an
// optional trailer (a time stamp) flowing after the last paragraph or list item.
//
// A reply longer than Markdown::kShownLimit shows its head and a line under it
// that says so and opens the whole reply in the system's text viewer. A text
// beyond a few pages is parsed and laid out on a worker thread, and the window
// goes on meanwhile; `shown()` says when the document holds the current text.
class MarkdownView : public QWidget {
    Q_OBJECT
public:
    using Block = Markdown::Block;

    explicit MarkdownView(QWidget* parent = nullptr);
    explicit MarkdownView(const QString& text, const StyledText& trailer = {}, const Mentions::Names& mentions = {},
                          QWidget* parent = nullptr);
    ~MarkdownView() override;

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    const StyledText& trailer() const { return m_trailer; }
    void setTrailer(const StyledText& trailer);
    const Mentions::Names& mentions() const { return m_mentions; }
    void setMentions(const Mentions::Names& mentions);
    // The file the text was read from, which a cut reply offers whole. Without
    // one, the whole text is written to a private temporary file when asked.
    const QString& sourceFile() const { return m_sourceFile; }
    void setSourceFile(const QString& path);

    // What the document shows of the text: all of it, or its head when cut.
    const QString& shownText() const { return m_shown; }
    bool isCut() const { return m_cut; }
    // The line under a cut reply; empty when the reply is whole.
    QString cutNotice() const;
    // Opens the whole reply with the system's text viewer. False when it could not.
    bool openWhole();
    // Whether the document holds the current text, its mentions and font (false
    // while a worker is still preparing it).
    bool isReady() const { return m_pending == 0; }

    // True when a trailer would show inline: the shown text ends in a paragraph or
    // list and is not cut (a cut reply ends in the line that says so).
    bool endsInText() const;
    QList<Block> blocks() const { return Markdown::blocks(m_shown); }

    // The rendered document (read it). A new text, mentions or font rebuild it;
    // a new trailer or palette changes it in place, keeping any selection.
    QTextDocument* document() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // Space between blocks, between list items, and the bullet's gap, in pixels.
    static constexpr int kBlockSpacing = 10;
    static constexpr int kItemSpacing = 4;
    static constexpr int kBulletGap = 6;
    // The widest a view asks to be.
    static constexpr int kHintWidth = 560;
    // Texts up to this many UTF-16 units are laid out at once, on the main thread.
    static constexpr qsizetype kInPlaceLimit = 16 * 1024;

    // Both documents of one text, as a worker builds them.
    struct Built;

signals:
    // The document now shows the current text: at once for a short text, when
    // the worker's answer arrives for a long one.
    void shown();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:

    void rebuild();
    // A short text: the shown document made afresh on the main thread.
    void fillInPlace(const MarkdownDocument::Look& look);
    // A long text's documents from the worker.
    void apply(Built& built);
    void finish();
    // The text's document, laid out at `width` unless it already is: every
    // layout of a short text goes through here, once per width.
    void layOutAt(int width) const;
    // What is known of the text's heights; forgotten when the text changes.
    void forgetSizes();
    // Updates in place, so a selection in the document survives.
    void replaceTrailer(const StyledText& old);
    void applyPalette();
    void placeChildren();
    int noticeHeight(int width) const;

    QString m_text;
    QString m_shown;
    bool m_cut = false;
    QString m_sourceFile;
    StyledText m_trailer;
    Mentions::Names m_mentions;
    MarkdownSurface* m_surface = nullptr;
    QLabel* m_notice = nullptr;
    QString m_wholeFile;                         // where openWhole wrote a text without a source file
    // A long text's twin, laid out at asked-for widths off the main thread's
    // document; none for a short text, whose one document answers every width.
    std::unique_ptr<QTextDocument> m_measure;
    mutable QHash<int, int> m_heights;           // the height by width
    mutable QSize m_hint;                        // invalid until asked for
    // Widths from the hint's to the hint layout's width wrap no line, so all
    // take the same height; 0 when unknown.
    mutable int m_fitFrom = 0;
    mutable int m_fitTo = 0;
    mutable int m_fitHeight = 0;
    mutable int m_laidWidth = -1;                // the short text's document's width; -1 when not laid out
    mutable int m_endsInText = -1;               // -1 until asked for
    int m_trailerAt = -1;
    bool m_empty = true;
    quint64 m_generation = 0;  // which rebuild a worker's answer belongs to
    quint64 m_pending = 0;     // the generation a worker is preparing; 0 when none
};
