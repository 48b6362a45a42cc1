#pragma once
#include "app/Mentions.h"
#include "app/StyledText.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The small Markdown dialect of agents' replies: a line-based block grammar
// (headings, paragraphs, flat lists, pipe tables, fenced code) with inline
// Markdown inside each block. Display-free; MarkdownView draws the result.
namespace Markdown {

struct Block {
    enum class Kind { heading, paragraph, bullets, table, code };
    Kind kind = Kind::paragraph;
    int level = 0;             // heading: the number of leading "#"
    QString text;              // heading, paragraph, code
    QStringList items;         // bullets, each without its marker
    QList<QStringList> rows;   // table, row 0 is the header

    static Block heading(int level, const QString& text) { return {Kind::heading, level, text, {}, {}}; }
    static Block paragraph(const QString& text) { return {Kind::paragraph, 0, text, {}, {}}; }
    static Block bullets(const QStringList& items) { return {Kind::bullets, 0, {}, items, {}}; }
    static Block table(const QList<QStringList>& rows) { return {Kind::table, 0, {}, {}, rows}; }
    static Block code(const QString& text) { return {Kind::code, 0, text, {}, {}}; }

    bool operator==(const Block& other) const = default;
};

inline size_t qHash(const Block& block, size_t seed = 0)
{
    return qHashMulti(seed, int(block.kind), block.level, block.text, block.items, block.rows);
}

// The blocks of a Markdown text, in order.
QList<Block> blocks(const QString& text);

// The item text of a list line (already trimmed), or nothing when it is no list item.
std::optional<QString> bullet(const QString& line);

// Whether the last block is a paragraph or a list, where a trailer can follow inline.
bool endsInText(const QString& text);

// One run of inline Markdown (emphasis, strong, code spans, strikethrough, links)
// as styled text over `base`, with mentions of `mentions` restyled. Text the
// inline parser rejects comes back plain.
StyledText inlineText(const QString& source, const Mentions::Names& mentions = {}, const QTextCharFormat& base = {});

}  // namespace Markdown
