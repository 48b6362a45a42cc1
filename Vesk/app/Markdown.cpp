/*
 * Turns reply text into blocks, and the text of one block into styled runs. blocks() goes line by
 * line and gathers neighbouring lines of the same sort until another sort, a blank line or a fence
 * ends them; its texts still hold their inline marks. inlineText() is the second step, called with
 * one such text: md4c reports spans and text to InlineBuilder, whose runs are then laid over the
 * base format and passed to Mentions. The two steps share no state.
 */
#include "app/Markdown.h"

#include "base/Text.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QTextDocumentFragment>
#include <md4c.h>
#include <vector>

namespace Markdown {
namespace {

// Besides line feed and carriage return this takes vertical tab, form feed, next line (U+0085) and
// the Unicode line and paragraph separators.
bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: case 0x000B: case 0x000C: case 0x000D:
    case 0x0085: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// Every line break ends a line; a carriage return directly followed by a line
// feed is one break, so text with Windows line ends reads like any other.
QStringList lines(const QString& text)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isLineBreak(c)) continue;
        out << text.mid(start, i - start);
        // Steps over the line feed of a pair, so "a\r\nb" gives "a" and "b" with no empty line
        // between, which blocks() would take as the end of a paragraph.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    // What follows the last break is added even when empty: "a\n" gives "a" and "", and empty text
    // gives one empty line.
    out << text.mid(start);
    return out;
}

// Goes by code points, so a number character stored as a surrogate pair is judged whole. An empty
// string is not numeric.
bool onlyNumeric(QStringView s)
{
    if (s.isEmpty()) return false;
    for (char32_t c : s.toUcs4())
        if (!QChar::isNumber(c)) return false;
    return true;
}

// True for the row under a table header, such as "|:---|---:|". Empty cells pass too, so a row of
// nothing but blanks counts as one.
bool isAlignmentRow(const QStringList& cells)
{
    for (const QString& cell : cells)
        for (QChar c : cell)
            if (c != QLatin1Char('-') && c != QLatin1Char(':') && c != QLatin1Char(' ')) return false;
    return true;
}

// Drops the outer pipes first, so "| a | b |" gives "a" and "b" rather than an empty cell at each
// end. Empty cells between others stay: "|a||b|" gives three.
QStringList tableCells(const QString& t)
{
    qsizetype start = 0, end = t.size();
    while (start < end && t.at(start) == QLatin1Char('|')) ++start;
    while (end > start && t.at(end - 1) == QLatin1Char('|')) --end;
    QStringList cells = t.mid(start, end - start).split(QLatin1Char('|'));
    for (QString& cell : cells) cell = Text::trimBlanks(cell);
    return cells;
}

// ---- inline Markdown through md4c --------------------------------------------

// The string is parsed as the only line of a paragraph. A no-break space on each
// side keeps block syntax ("# ", "1) ", "> ", "[x]: y") and the paragraph's
// whitespace stripping away from it; to emphasis rules it counts as a line end.
const QString kGuard = QStringLiteral("\u00A0");

QString decodeEntity(const QString& entity)
{
    // "&#123;", "&#x1F600;" or "&name;"
    if (entity.startsWith(QLatin1String("&#"))) {
        const bool hex = entity.size() > 2 && (entity.at(2) == QLatin1Char('x') || entity.at(2) == QLatin1Char('X'));
        bool ok = false;
        // Cuts off the prefix and the semicolon: "&#123;" has 6 characters, so 3 are read from
        // position 2; "&#x1F600;" has 9, so 5 are read from position 3.
        const uint code = entity.mid(hex ? 3 : 2, entity.size() - (hex ? 4 : 3)).toUInt(&ok, hex ? 16 : 10);
        // Zero, surrogates and values past the last code point are no characters, so they become
        // the replacement character, as do digits that do not parse.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return QStringLiteral("\uFFFD");
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    // Named entities are left to Qt's HTML reader; one that yields no text is kept as it was
    // written.
    const QString decoded = QTextDocumentFragment::fromHtml(entity).toPlainText();
    return decoded.isEmpty() ? entity : decoded;
}

// md4c hands over an attribute as pieces, each with its own type. The offsets hold one entry more
// than the types, the last equal to the size, which ends the loop and makes reading entry i + 1
// valid.
QString attributeText(const MD_ATTRIBUTE& attr)
{
    QString out;
    if (!attr.text || attr.size == 0) return out;
    for (int i = 0; attr.substr_offsets[i] < attr.size; ++i) {
        const MD_OFFSET from = attr.substr_offsets[i], to = attr.substr_offsets[i + 1];
        const QString piece = QString::fromUtf8(attr.text + from, qsizetype(to - from));
        switch (attr.substr_types[i]) {
        case MD_TEXT_ENTITY: out += decodeEntity(piece); break;
        case MD_TEXT_NULLCHAR: out += QChar(QChar::ReplacementCharacter); break;
        default: out += piece; break;
        }
    }
    return out;
}

// Receives md4c's callbacks and collects runs. The top of `stack` is the format of the text now
// arriving; the bottom entry is the plain format outside all spans and is never popped.
struct InlineBuilder {
    std::vector<QTextCharFormat> stack{QTextCharFormat()};
    StyledText runs;
    QStringList fixedFamilies;
    QColor linkColor;

    // Text in the same format as the last run is joined to it, because md4c may deliver one
    // stretch in several pieces, for example around an entity.
    void add(const QString& text)
    {
        if (text.isEmpty()) return;
        if (!runs.isEmpty() && runs.last().format == stack.back()) runs.last().text += text;
        else runs << StyledRun{text, stack.back()};
    }

    // Starts from a copy of the enclosing format, so nested spans add up: emphasis inside strong
    // is both bold and italic. Returning 0 lets the parser go on; any other value would stop it.
    static int enterSpan(MD_SPANTYPE type, void* detail, void* userdata)
    {
        auto* self = static_cast<InlineBuilder*>(userdata);
        QTextCharFormat f = self->stack.back();
        switch (type) {
        case MD_SPAN_EM: f.setFontItalic(true); break;
        case MD_SPAN_STRONG: f.setFontWeight(QFont::Bold); break;
        case MD_SPAN_CODE:
            f.setFontFamilies(self->fixedFamilies);
            f.setFontFixedPitch(true);
            break;
        case MD_SPAN_DEL: f.setFontStrikeOut(true); break;
        case MD_SPAN_A: {
            const auto* a = static_cast<const MD_SPAN_A_DETAIL*>(detail);
            f.setAnchor(true);
            f.setAnchorHref(attributeText(a->href));
            f.setForeground(self->linkColor);
            break;
        }
        default: break;  // images show their description as plain text
        }
        // Pushed for span types that change nothing too, since leaveSpan pops once for every span
        // whatever its type.
        self->stack.push_back(f);
        return 0;
    }

    static int leaveSpan(MD_SPANTYPE, void*, void* userdata)
    {
        auto* self = static_cast<InlineBuilder*>(userdata);
        if (self->stack.size() > 1) self->stack.pop_back();
        return 0;
    }

    static int text(MD_TEXTTYPE type, const MD_CHAR* chars, MD_SIZE size, void* userdata)
    {
        auto* self = static_cast<InlineBuilder*>(userdata);
        const QString piece = QString::fromUtf8(chars, qsizetype(size));
        switch (type) {
        case MD_TEXT_ENTITY: self->add(decodeEntity(piece)); break;
        case MD_TEXT_NULLCHAR: self->add(QString(QChar(QChar::ReplacementCharacter))); break;
        case MD_TEXT_BR: self->add(QStringLiteral("\n")); break;
        // A soft break is only a line wrap in the source, so it reads as a space, while a hard
        // break stays a line feed.
        case MD_TEXT_SOFTBR: self->add(QStringLiteral(" ")); break;
        default: self->add(piece); break;
        }
        return 0;
    }

    // Serves both entering and leaving a block; the input is meant to be a single paragraph, so
    // its block events carry nothing needed.
    static int block(MD_BLOCKTYPE, void*, void*) { return 0; }
};

// The inline runs of `source`, or nothing when the parser fails.
std::optional<StyledText> parseInline(const QString& source)
{
    InlineBuilder builder;
    builder.fixedFamilies = QFontDatabase::systemFont(QFontDatabase::FixedFont).families();
    builder.linkColor = QGuiApplication::palette().color(QPalette::Link);

    MD_PARSER parser{};
    parser.abi_version = 0;
    // With HTML off, tags in a reply come through as ordinary text.
    parser.flags = MD_FLAG_STRIKETHROUGH | MD_FLAG_NOHTML;
    parser.enter_block = &InlineBuilder::block;
    parser.leave_block = &InlineBuilder::block;
    parser.enter_span = &InlineBuilder::enterSpan;
    parser.leave_span = &InlineBuilder::leaveSpan;
    parser.text = &InlineBuilder::text;

    // Held in a variable because the parser reads these bytes, and passes pointers into them to
    // the callbacks, until md_parse returns.
    const QByteArray utf8 = (kGuard + source + kGuard).toUtf8();
    if (md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, &builder) != 0) return std::nullopt;

    // Take the two guards off again; anything else means the text was not read as one line.
    StyledText& runs = builder.runs;
    if (runs.isEmpty() || !runs.first().text.startsWith(kGuard) || !runs.last().text.endsWith(kGuard)) return std::nullopt;
    runs.first().text.remove(0, kGuard.size());
    runs.last().text.chop(kGuard.size());
    // Taking off a guard can leave its run empty: "**a**" arrives as guard, bold "a", guard, and
    // only the middle run should remain.
    runs.removeIf([](const StyledRun& run) { return run.text.isEmpty(); });
    return runs;
}

}  // namespace

// Numbered items lose their number: "12. x" gives "x". "1.x" is no item because a space must
// follow the dot, nor is "v1. x", whose part before the dot is not all numeric.
std::optional<QString> bullet(const QString& t)
{
    static const QString markers[] = {QStringLiteral("- "), QStringLiteral("* "), QStringLiteral("+ ")};
    for (const QString& marker : markers)
        if (t.startsWith(marker)) return t.mid(2);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot > 0 && onlyNumeric(QStringView(t).left(dot)) && dot + 1 < t.size() && t.at(dot + 1) == QLatin1Char(' '))
        return t.mid(dot + 2);
    return std::nullopt;
}

// At most one of `paragraph`, `items` and `rows` is filled at a time, since each kind of line
// emits the other two before adding to its own. That keeps the blocks in source order, and a new
// kind of line must do the same.
QList<Block> blocks(const QString& text)
{
    QList<Block> out;
    QStringList paragraph;
    QStringList items;
    QList<QStringList> rows;
    std::optional<QStringList> code;

    auto emitParagraph = [&] {
        if (!paragraph.isEmpty()) out << Block::paragraph(paragraph.join(QLatin1Char(' ')));
        paragraph.clear();
    };
    auto emitItems = [&] {
        if (!items.isEmpty()) out << Block::bullets(items);
        items.clear();
    };
    auto emitRows = [&] {
        if (!rows.isEmpty()) out << Block::table(rows);
        rows.clear();
    };
    auto flush = [&] {
        emitParagraph();
        emitItems();
        emitRows();
    };

    for (const QString& line : lines(text)) {
        const QString t = Text::trimBlanks(line);
        // Tested before everything else, so inside a fence only another fence line has a meaning.
        // Whatever follows the backticks is dropped, and code lines are kept untrimmed.
        if (t.startsWith(QLatin1String("```"))) {
            if (!code) {
                flush();
                code = QStringList();
            } else {
                out << Block::code(code->join(QLatin1Char('\n')));
                code.reset();
            }
        } else if (code) {
            *code << line;
        } else if (t.isEmpty()) {
            flush();
        } else if (t.startsWith(QLatin1Char('#'))) {
            flush();
            // The level has no upper bound, and no space is needed after the marks: "#x" is a
            // level 1 heading "x".
            qsizetype level = 0;
            while (level < t.size() && t.at(level) == QLatin1Char('#')) ++level;
            out << Block::heading(int(level), Text::trimBlanks(QStringView(t).mid(level)));
        } else if (t.startsWith(QLatin1Char('|'))) {
            emitParagraph();
            emitItems();
            const QStringList cells = tableCells(t);
            // Alignment rows are left out wherever they stand in the table, so row 0 is the first
            // row with content.
            if (!isAlignmentRow(cells)) rows << cells;
        } else if (const std::optional<QString> item = bullet(t)) {
            emitParagraph();
            emitRows();
            items << *item;
        } else {
            // Plain text after a list or table starts a new paragraph; it does not continue the
            // last item.
            if (!items.isEmpty() || !rows.isEmpty()) flush();
            paragraph << t;
        }
    }
    // A fence still open at the end, as in a reply cut short, gives its lines as code. Nothing
    // else is pending then, because opening the fence flushed it.
    if (code) out << Block::code(code->join(QLatin1Char('\n')));
    flush();
    return out;
}

// Parses the whole text again, so its cost grows with the length. Text without blocks gives false.
bool endsInText(const QString& text)
{
    const QList<Block> all = blocks(text);
    return !all.isEmpty() && (all.last().kind == Block::Kind::paragraph || all.last().kind == Block::Kind::bullets);
}

StyledText inlineText(const QString& source, const Mentions::Names& mentions, const QTextCharFormat& base)
{
    StyledText runs;
    if (const std::optional<StyledText> parsed = parseInline(source)) {
        runs.reserve(parsed->size());
        for (const StyledRun& run : *parsed) {
            // The base goes in first and the run's own properties are merged over it, so a link
            // keeps its colour while the rest follows the base.
            QTextCharFormat f = base;
            f.merge(run.format);
            runs << StyledRun{run.text, f};
        }
    } else {
        runs = Styled::of(source, base);
    }
    // Mentions are looked up after parsing, in the text without its Markdown marks, and so also
    // inside code spans and links.
    return Mentions::styled(runs, mentions);
}

}  // namespace Markdown
