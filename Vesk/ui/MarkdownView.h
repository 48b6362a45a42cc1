#pragma once
#include "app/Markdown.h"
#include "app/Mentions.h"
#include "app/StyledText.h"

#include <QWidget>
#include <memory>

class QTextDocument;
class MarkdownSurface;
struct MarkdownPanel;

// Renders an agent's Markdown reply as one read-only, selectable document:
// the blocks of Markdown::blocks with inline styling and mentions, and an
// optional trailer (a time stamp) flowing after the last paragraph or list item.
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

    // True when a trailer would show inline: the text ends in a paragraph or list.
    bool endsInText() const { return Markdown::endsInText(m_text); }
    QList<Block> blocks() const { return Markdown::blocks(m_text); }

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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Filled {
        QList<MarkdownPanel> panels;
        int trailerAt = -1;  // where the trailer starts; -1 when the text does not end in text
    };

    void rebuild();
    Filled fill(QTextDocument* doc, const QList<Block>& blocks) const;
    // Updates in place, so a selection in the document survives.
    void replaceTrailer(const StyledText& old);
    void applyPalette();

    QString m_text;
    StyledText m_trailer;
    Mentions::Names m_mentions;
    MarkdownSurface* m_surface = nullptr;
    std::unique_ptr<QTextDocument> m_measure;  // a twin laid out at asked-for widths
    int m_trailerAt = -1;
    bool m_empty = true;
};
