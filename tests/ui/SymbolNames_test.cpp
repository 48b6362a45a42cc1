// Every symbol name the program's sources ask for can be drawn from the table:
// the names are read out of the sources (literals passed where a symbol goes,
// given to symbol fields, returned by symbol functions, standing in tables of
// records with a symbol field), so a name added in code without a table entry
// fails here instead of showing a letter in a ring.
#include "ui/Symbols.h"

#include "support/TestPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

namespace {

// Paths are relative because symbolNames compares them with fixed ones such as "ui/Symbols.h", and
// by stem with each other.
struct SourceFile {
    QString path;  // below Vesk/, as the sources include it
    QString text;  // without comments; raw strings turned into plain ones
};

// Comments go; string and character literals stay whole; a raw string becomes a
// plain literal with its quotes escaped, so later steps see one kind of literal.
QString cleaned(const QString& s)
{
    QString out;
    out.reserve(s.size());
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Tells an apostrophe inside a number (1'000) from the start of a character literal, and an
    // identifier ending in R from a raw string's prefix.
    auto wordBefore = [&](qsizetype at) { return at > 0 && (s[at - 1].isLetterOrNumber() || s[at - 1] == QLatin1Char('_')); };
    // Two characters at i, compared in place: a copy per character is most of the scan's time.
    auto pairAt = [&](qsizetype at, char a, char b) { return at + 1 < n && s[at] == QLatin1Char(a) && s[at + 1] == QLatin1Char(b); };
    while (i < n) {
        const QChar c = s[i];
        if (pairAt(i, '/', '/')) {
            while (i < n && s[i] != QLatin1Char('\n')) ++i;
        } else if (pairAt(i, '/', '*')) {
            // An unclosed comment swallows the rest of the text. The space put in its place keeps
            // the words on either side from joining.
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            out += QLatin1Char(' ');
        } else if (pairAt(i, 'R', '"') && !wordBefore(i)) {
            const qsizetype open = s.indexOf(QLatin1Char('('), i);
            // The closing mark repeats the delimiter: for R"x(...)x" the text between quote and
            // bracket is "x", so the search is for )x" and a plain )" inside the body does not end
            // it.
            const QString close = QLatin1Char(')') + s.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const qsizetype end = s.indexOf(close, open);
            QString body = s.mid(open + 1, end - open - 1);
            // Backslashes are doubled before the quotes are escaped; the other way round, the
            // backslashes added for the quotes would be doubled too.
            body.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
            out += QLatin1Char('"') + body + QLatin1Char('"');
            i = end + close.size();
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && !wordBefore(i))) {
            // A backslash takes the character after it along, so an escaped quote does not end the
            // literal.
            qsizetype j = i + 1;
            while (j < n && s[j] != c) j += s[j] == QLatin1Char('\\') ? 2 : 1;
            out += s.mid(i, j + 1 - i);
            i = j + 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Past the literal starting at `i`.
qsizetype pastLiteral(const QString& s, qsizetype i)
{
    // For an unclosed literal the result lies beyond the end of the text, so callers must test
    // their position against the size before reading on, as their loops do.
    const QChar quote = s[i];
    qsizetype j = i + 1;
    while (j < s.size() && s[j] != quote) j += s[j] == QLatin1Char('\\') ? 2 : 1;
    return j + 1;
}

// A double quote always counts. An apostrophe straight after a letter, digit or underscore does
// not, since it is then a digit separator as in 1'000.
bool isQuote(const QString& s, qsizetype i)
{
    return s[i] == QLatin1Char('"')
        || (s[i] == QLatin1Char('\'') && !(i > 0 && (s[i - 1].isLetterOrNumber() || s[i - 1] == QLatin1Char('_'))));
}

// The top-level parts of the bracketed list opening at `open`, split at commas; `end` gets its closing bracket.
QStringList parts(const QString& s, qsizetype open, qsizetype* end = nullptr)
{
    QStringList out;
    // The loop starts on the opening bracket itself, which raises the depth to 1, so commas split
    // only at that depth: "(a, f(b, c))" gives "a" and " f(b, c)". Parts keep their surrounding
    // spaces, and callers trim where it matters.
    int depth = 0;
    qsizetype from = open + 1;
    for (qsizetype i = open; i < s.size();) {
        // Brackets and commas inside a literal must not count, so it is stepped over whole.
        if (isQuote(s, i)) {
            i = pastLiteral(s, i);
            continue;
        }
        const QChar c = s[i];
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (--depth == 0) {
                // A trailing comma (allowed in braced lists) ends no part.
                if (!s.mid(from, i - from).trimmed().isEmpty()) out << s.mid(from, i - from);
                if (end) *end = i;
                return out;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            out << s.mid(from, i - from);
            from = i + 1;
        }
        ++i;
    }
    // Reached only when the bracket is never closed: the text after the last comma is then not
    // among the parts, and `end` is the size of the text.
    if (end) *end = s.size();
    return out;
}

// Accepts "bell" and "star.fill", but not "Star.Fill", "two words" or an empty text. A settings
// key such as "hub.shown.mark" has the same shape, so the place where a literal stands has to
// decide as well.
const QRegularExpression& nameShape()
{
    static const QRegularExpression r(QStringLiteral("^[a-z][a-z0-9]*(\\.[a-z0-9]+)*$"));
    return r;
}

// Names given as literals at the top level of an expression (a literal, a
// wrapped literal, either side of a choice), not those handed to another call.
QStringList namesIn(QString expression)
{
    static const QRegularExpression wrapped(QStringLiteral(
        "(?:QStringLiteral|QLatin1String|QLatin1StringView|QString::fromLatin1|QString::fromUtf8|QString)\\s*\\(\\s*(\"(?:[^\"\\\\]|\\\\.)*\")\\s*\\)"));
    // Unwrapping brings the literal up to depth 0, where the loop looks for it: `on ?
    // QStringLiteral("star.fill") : QStringLiteral("star")` becomes `on ? "star.fill" : "star"`
    // and gives both names. In `object.value(QStringLiteral("symbol"))` the literal is still
    // inside the call's brackets, at depth 1, and is passed over.
    expression.replace(wrapped, QStringLiteral("\\1"));
    QStringList out;
    int depth = 0;
    for (qsizetype i = 0; i < expression.size();) {
        if (isQuote(expression, i)) {
            const qsizetype end = pastLiteral(expression, i);
            const QString text = expression.mid(i + 1, end - i - 2);
            if (depth == 0 && expression[i] == QLatin1Char('"') && nameShape().match(text).hasMatch()) out << text;
            i = end;
            continue;
        }
        const QChar c = expression[i];
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) ++depth;
        if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) --depth;
        ++i;
    }
    return out;
}

// A variable, field or parameter that holds a symbol name.
bool symbolSlot(const QString& name)
{
    // Case matters and the word must come last: `symbol` and `tileSymbol` match, `symbols` and
    // `iconSize` do not.
    static const QRegularExpression r(QStringLiteral("^(symbol|icon)$|^\\w*(Symbol|Icon)$"));
    return r.match(name).hasMatch();
}

// A function whose name says it deals in symbols.
bool symbolFunction(const QString& name)
{
    // Looser than symbolSlot: the word may stand anywhere in the name and in either case, so
    // `iconFor` matches too.
    static const QRegularExpression r(QStringLiteral("symbol|icon"), QRegularExpression::CaseInsensitiveOption);
    static const QSet<QString> keywords{"if", "for", "while", "switch", "return"};
    return !keywords.contains(name) && r.match(name).hasMatch();
}

// The innermost named namespace, struct or class around each position.
struct Scope {
    qsizetype open, close;
    QString name;
    bool isClass;
};

// Walks the text with a stack of open braces. Unnamed blocks are pushed as well, with an empty
// scope, so that each closing brace pairs with its own opening one. A scope joins the result when
// it closes, inner ones before outer ones.
QList<Scope> scopes(const QString& s)
{
    // No bracket may stand between the name and the brace, so `class Mark : public QWidget {` is a
    // scope while a function that returns a `struct Item` is not.
    static const QRegularExpression head(QStringLiteral("\\b(namespace|struct|class)\\s+(\\w+)[^;(){}]*$"));
    QList<Scope> out;
    QList<std::pair<qsizetype, std::optional<Scope>>> stack;
    // Start of the current statement, moved past each brace and semicolon. Only the text from here
    // to a `{` is matched, so a head seen earlier cannot name a later block.
    qsizetype last = 0;
    for (qsizetype i = 0; i < s.size();) {
        if (isQuote(s, i)) {
            i = pastLiteral(s, i);
            continue;
        }
        const QChar c = s[i];
        if (c == QLatin1Char('{')) {
            const QRegularExpressionMatch m = head.match(s.mid(last, i - last));
            std::optional<Scope> named;
            if (m.hasMatch()) named = Scope{i, -1, m.captured(2), m.captured(1) != QLatin1String("namespace")};
            stack.append({i, named});
            last = i + 1;
        } else if (c == QLatin1Char('}')) {
            if (!stack.isEmpty()) {
                auto [open, named] = stack.takeLast();
                if (named) {
                    named->close = i;
                    out << *named;
                }
            }
            last = i + 1;
        } else if (c == QLatin1Char(';')) {
            last = i + 1;
        }
        ++i;
    }
    return out;
}

// Among the scopes around the position, the innermost is the one that opens last. The result is
// null at file level and otherwise points into `all`, so it must not outlive that list.
const Scope* scopeAt(const QList<Scope>& all, qsizetype at)
{
    const Scope* best = nullptr;
    for (const Scope& s : all)
        if (s.open < at && at < s.close && (!best || s.open > best->open)) best = &s;
    return best;
}

// A function taking a symbol name: where it is declared and which arguments are names.
struct Taker {
    QString scope;  // its class or namespace; empty at file level
    // Also true for a function written with a qualifier, even where that qualifier is a namespace.
    bool member = false;
    // Zero-based positions in the parameter list, which are also the positions in a call's
    // argument list.
    QList<int> arguments;
    QString file;
};

// Makes a header and its source file compare equal: "a/Item.h" and "a/Item.cpp" both give
// "a/Item".
QString stem(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('.')));
}

// A record type with symbol fields, and where its records stand in tables.
struct Record {
    QString name;
    int fields = 0;
    int required = 0;  // fields without a default
    // Zero-based and ascending, since fields are read in order. records() returns no record with
    // an empty list, and the `last()` in symbolNames depends on that.
    QList<int> symbolFields;
};

// Cuts each struct's body into members, drops those that are not data fields and numbers the rest,
// because a braced record gives its values in field order. For `struct Item { QString title;
// QString symbol; std::function<void()> run; }` the result has 3 fields, 3 of them required, and
// symbol field 1.
QList<Record> records(const QString& s)
{
    static const QRegularExpression start(QStringLiteral("\\bstruct\\s+(\\w+)\\s*(?::[^{;]*)?\\{"));
    // Recognises a function by a closing bracket at the end, with nothing but qualifiers after it.
    // `std::function<void()> run` ends in a name, so it stays a field and keeps its place in the
    // count.
    static const QRegularExpression method(QStringLiteral("\\)\\s*(?:const|override|noexcept|final|=\\s*(?:default|delete|0)|\\s)*$"));
    static const QRegularExpression field(QStringLiteral("(\\w+)\\s*(?:=[^;]*|\\{[^;]*\\})?$"));
    static const QRegularExpression access(QStringLiteral("^(public|private|protected)\\s*:"));
    QList<Record> out;
    for (const QRegularExpressionMatch& m : start.globalMatch(s)) {
        qsizetype end = 0;
        // Called only for `end`, the position of the struct's closing brace.
        parts(s, m.capturedEnd() - 1, &end);
        const QString body = s.mid(m.capturedEnd(), end - m.capturedEnd());
        QStringList members;
        QString current;
        int depth = 0;
        for (QChar c : body) {
            if (c == QLatin1Char('(') || c == QLatin1Char('{')) ++depth;
            if (c == QLatin1Char(')') || c == QLatin1Char('}')) --depth;
            if (c == QLatin1Char(';') && depth == 0) {
                members << current.trimmed();
                current.clear();
            } else if (c == QLatin1Char('}') && depth == 0) {
                // A closing brace ends a member by itself, because an inline method has no
                // semicolon after it. For `QString symbol{};` the semicolon then adds an empty
                // member, which is skipped below.
                members << current.trimmed() + c;
                current.clear();
            } else {
                current += c;
            }
        }
        Record record;
        record.name = m.captured(1);
        for (QString member : members) {
            // Members are cut at semicolons and braces, so a label such as `public:` is still
            // stuck to the front of the member after it.
            member = member.remove(access).trimmed();
            QString head = member;
            if (member.endsWith(QLatin1Char('}')) && member.contains(QLatin1Char('(')))
                head = member.left(member.lastIndexOf(QLatin1Char('{'))).trimmed();
            // Static members, nested types and the like take no value in a braced record, so
            // counting them would shift the positions of the fields after them.
            static const QStringList skipped{"using", "static", "enum", "friend", "struct", "class", "template", "typedef"};
            if (member.isEmpty() || head.contains(QLatin1String("operator")) || method.match(head).hasMatch()
                || std::any_of(skipped.begin(), skipped.end(), [&](const QString& w) { return member.startsWith(w); }))
                continue;
            const QRegularExpressionMatch f = field.match(member);
            if (!f.hasMatch()) continue;
            // The position is noted before the count goes up, which makes it zero-based.
            if (symbolSlot(f.captured(1))) record.symbolFields << record.fields;
            ++record.fields;
            if (!member.contains(QLatin1Char('=')) && !member.contains(QLatin1Char('{'))) ++record.required;
        }
        if (!record.symbolFields.isEmpty()) out << record;
    }
    return out;
}

// Every symbol name the sources ask for, with one place that asks for it.
QMap<QString, QString> symbolNames(const QList<SourceFile>& sources)
{
    // Matches declarations, definitions and calls alike. The first pass below tells them apart by
    // their parameters. The optional `~` keeps a destructor from being taken for the constructor
    // of the same class.
    static const QRegularExpression call(QStringLiteral("((?:\\w+::)*)(~?\\w+)\\s*\\("));
    static const QRegularExpression lambda(QStringLiteral("\\bauto\\s+(\\w+)\\s*=\\s*\\[[^\\]]*\\]\\s*\\("));
    // Wants a string type followed by a name, so `const QString& symbol` matches while an argument
    // such as `QStringLiteral("bell")` does not.
    static const QRegularExpression parameter(QStringLiteral(
        "^(?:const\\s+)?(?:QString|char\\s*\\*|QLatin1String|QStringView)\\s*&?\\s*(\\w+)\\s*(?:=.*)?$"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression alias(QStringLiteral("\\busing\\s+(\\w+)\\s*=\\s*(?:\\w+::)*(\\w+)\\s*;"));
    // The look-ahead leaves comparisons with == out.
    static const QRegularExpression assignment(QStringLiteral("\\b(\\w+)\\s*=(?!=)([^;]*);"));
    static const QRegularExpression definition(QStringLiteral("\\b(\\w+)\\s*\\([^;{)]*\\)\\s*(?:const\\s*)?\\{"));
    static const QRegularExpression giving(QStringLiteral("\\breturn\\b([^;]*);"));
    static const QRegularExpression row(QStringLiteral("\\{([^{}]*)\\}"));
    // The backslashes are optional because cleaned() escapes the quotes of a raw string, which
    // turns "icon" inside it into \"icon\".
    static const QRegularExpression keyed(QStringLiteral("\\\\?\"(?:icon|symbol)\\\\?\"\\s*:\\s*\\\\?\"([a-z0-9.]+)\\\\?\""));
    static const QRegularExpression literal(QStringLiteral(
        "^\\s*(?:(?:QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8)\\s*\\(\\s*)?\"[^\"]*\"\\s*\\)?\\s*$"));

    QMap<QString, QString> found;
    // The first place found for a name is kept; later ones are ignored.
    auto add = [&](const QStringList& names, const QString& where) {
        for (const QString& n : names)
            if (!found.contains(n)) found.insert(n, where);
    };

    // The functions that take names, by their parameters' names.
    QHash<QString, QList<Taker>> takers;
    // This pass covers all the sources before any call is read, since a call may come in a file
    // that is listed ahead of the declaration.
    for (const SourceFile& f : sources) {
        const QList<Scope> around = scopes(f.text);
        auto note = [&](const QString& qualifier, const QString& function, qsizetype at, qsizetype open) {
            const QStringList params = parts(f.text, open);
            QList<int> arguments;
            for (int k = 0; k < params.size(); ++k) {
                const QRegularExpressionMatch p = parameter.match(params[k].trimmed());
                if (!p.hasMatch()) continue;
                const QString name = p.captured(1);
                // A parameter called just `name` is too common to trust by itself, so it counts
                // only in ui/Symbols.h or in a function whose own name speaks of symbols.
                if (symbolSlot(name)
                    || (name == QLatin1String("name") && (f.path == QLatin1String("ui/Symbols.h") || symbolFunction(function))))
                    arguments << k;
            }
            // Plain calls leave here, since their arguments do not look like parameters, and so do
            // functions that take no symbol name.
            if (arguments.isEmpty()) return;
            Taker t{QString(), false, arguments, f.path};
            if (!qualifier.isEmpty()) {
                // Only the innermost part of the qualifier is kept: "A::B::" loses its last two
                // characters and gives "B".
                t.scope = qualifier.chopped(2).section(QStringLiteral("::"), -1);
                t.member = true;
            } else if (const Scope* s = scopeAt(around, at)) {
                t.scope = s->name;
                t.member = s->isClass;
            }
            takers[function] << t;
        };
        for (const QRegularExpressionMatch& m : call.globalMatch(f.text))
            note(m.captured(1), m.captured(2), m.capturedStart(), m.capturedEnd() - 1);
        // A lambda's name stands before its capture list rather than its bracket, so `call` does
        // not see it as a function and it needs a scan of its own.
        for (const QRegularExpressionMatch& m : lambda.globalMatch(f.text))
            note(QString(), m.captured(1), m.capturedStart(), m.capturedEnd() - 1);
    }

    // Where records of each type are written out: `Type{…}`, `QList<Type> t{…}`, `Type t[] = {…}`,
    // and the `return {…}` of functions answering one.
    struct RecordUse {
        Record record;
        QRegularExpression written, returned;
    };
    // The patterns depend on the record's name, so they are built once here and reused for each
    // file. Their possessive quantifiers give nothing back, so a mention of the type with no brace
    // after it fails without retries.
    QList<RecordUse> uses;
    for (const SourceFile& f : sources)
        for (const Record& r : records(f.text))
            uses << RecordUse{r,
                              QRegularExpression(QStringLiteral("\\b%1\\b(?:\\s*+>)?(?:\\s*+(?:const\\b|\\*|&|\\w++|\\[\\s*\\w*\\s*\\]|=))*+\\s*+\\{").arg(r.name)),
                              QRegularExpression(QStringLiteral("\\b%1\\s++(?:\\w+::)*\\w+\\s*\\([^;{]*?\\)\\s*(?:const\\s*)?\\{").arg(r.name))};

    for (const SourceFile& f : sources) {
        // Skipped only as a place that asks for names; the functions and records it declares were
        // already gathered above.
        if (f.path == QLatin1String("ui/Symbols.cpp")) continue;
        const QString& s = f.text;
        QHash<QString, QString> aliases;
        for (const QRegularExpressionMatch& m : alias.globalMatch(s)) aliases.insert(m.captured(1), m.captured(2));

        // Calls handing a name to a function that takes one.
        for (const QRegularExpressionMatch& m : call.globalMatch(s)) {
            const QString function = m.captured(2);
            const auto it = takers.constFind(function);
            if (it == takers.cend()) continue;
            QString qualifier = m.captured(1).isEmpty() ? QString() : m.captured(1).chopped(2).section(QStringLiteral("::"), -1);
            // With `using Entry = Item;` in the file, `Entry::action(...)` is looked up under
            // Item, the scope noted at the declaration.
            qualifier = aliases.value(qualifier, qualifier);
            // What stands before the call, without copying the file up to it for every call.
            qsizetype back = m.capturedStart();
            while (back > 0 && s.at(back - 1).isSpace()) --back;
            const QStringView before = QStringView(s).left(back);
            const bool member = before.endsWith(QLatin1Char('.')) || before.endsWith(QLatin1String("->"));
            QList<Taker> meant;
            for (const Taker& t : *it) {
                // A qualified call must name the taker's scope. Without a qualifier, a taker fits
                // if it is declared in the same header and source pair, if it is a constructor
                // (its scope has the function's own name, as in `new Mark(...)`), or if the call
                // follows `.` or `->` and the taker is a member. The object's type is not known,
                // so that last case accepts a member of any class.
                if (!qualifier.isEmpty() ? t.scope == qualifier
                                         : stem(t.file) == stem(f.path) || t.scope == function || (member && t.member))
                    meant << t;
            }
            const QStringList arguments = parts(s, m.capturedEnd() - 1);
            for (const Taker& t : meant)
                for (int k : t.arguments)
                    if (k < arguments.size()) add(namesIn(arguments[k]), f.path + QStringLiteral(": ") + function + QStringLiteral("()"));
        }
        // Names given to a symbol field or variable.
        for (const QRegularExpressionMatch& m : assignment.globalMatch(s))
            if (symbolSlot(m.captured(1))) add(namesIn(m.captured(2)), f.path + QStringLiteral(": ") + m.captured(1));
        // Names a symbol function answers, or keeps in a table of its own.
        for (const QRegularExpressionMatch& m : definition.globalMatch(s)) {
            if (!symbolFunction(m.captured(1))) continue;
            qsizetype end = 0;
            parts(s, m.capturedEnd() - 1, &end);
            const QString body = s.mid(m.capturedEnd(), end - m.capturedEnd());
            for (const QRegularExpressionMatch& r : giving.globalMatch(body)) add(namesIn(r.captured(1)), f.path + QStringLiteral(": ") + m.captured(1));
            // A row's inner text is read whole, so each literal in it that is shaped like a name
            // is taken, whichever column it stands in.
            for (const QRegularExpressionMatch& r : row.globalMatch(body)) add(namesIn(r.captured(1)), f.path + QStringLiteral(": ") + m.captured(1));
        }
        // Names in stored-looking text: "icon": "person.fill".
        for (const QRegularExpressionMatch& m : keyed.globalMatch(s))
            if (nameShape().match(m.captured(1)).hasMatch()) add({m.captured(1)}, f.path + QStringLiteral(": text"));
        // Records with a symbol field, written out in a table or returned.
        for (const RecordUse& r : uses) {
            auto take = [&](const QStringList& values) {
                const Record& d = r.record;
                // The braces may hold something other than this record, so the number of values
                // must fit: no fewer than the fields without a default, no more than all the
                // fields, and enough to reach the last symbol field. For Item above, only three
                // values pass.
                if (values.size() < d.required || values.size() > d.fields || d.symbolFields.last() >= values.size()) return;
                // A symbol value counts only as a single literal or as a choice with `?`. This
                // also drops other braced text that happens to have a fitting number of parts,
                // such as the struct's own body.
                for (int k : d.symbolFields)
                    if (literal.match(values[k]).hasMatch() || values[k].contains(QLatin1Char('?')))
                        add(namesIn(values[k]), f.path + QStringLiteral(": ") + d.name);
            };
            for (const QRegularExpressionMatch& m : r.written.globalMatch(s)) {
                const QStringList values = parts(s, m.capturedEnd() - 1);
                bool rows = !values.isEmpty();
                // If every value opens with a brace, this is a table and each value is a record;
                // otherwise the values are the fields of one record.
                for (const QString& v : values) rows = rows && v.trimmed().startsWith(QLatin1Char('{'));
                if (!rows) {
                    take(values);
                    continue;
                }
                // A row still has the line break and indent before it, so its brace has to be
                // searched for.
                for (const QString& v : values) take(parts(v, v.indexOf(QLatin1Char('{'))));
            }
            for (const QRegularExpressionMatch& m : r.returned.globalMatch(s)) {
                qsizetype end = 0;
                parts(s, m.capturedEnd() - 1, &end);
                // Takes in both braces of the body: with `{` at 10 and `}` at 20, capturedEnd() is
                // 11 and the length is 20 - 11 + 2 = 11 characters.
                const QString body = s.mid(m.capturedEnd() - 1, end - m.capturedEnd() + 2);
                static const QRegularExpression braced(QStringLiteral("\\breturn\\s*\\{"));
                // The type is not repeated after `return`, so the pattern for written records
                // cannot find these; the function's return type says what the braces hold.
                for (const QRegularExpressionMatch& b : braced.globalMatch(body)) take(parts(body, b.capturedEnd() - 1));
            }
        }
    }
    return found;
}

QList<SourceFile> programSources()
{
    QList<SourceFile> out;
    // The slash at the end matters: cutting off root.size() characters then leaves "ui/Symbols.h"
    // with no leading slash, the form symbolNames compares with.
    const QString root = (VESK_SOURCE_DIR + QStringLiteral("/Vesk/"));
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        out << SourceFile{path.mid(root.size()), cleaned(QString::fromUtf8(file.readAll()))};
    }
    return out;
}

}  // namespace

// The scan finds names in each kind of place and leaves other texts alone.
TEST(SymbolNames, TheScanFindsNamesWhereSymbolsGo)
{
    // Declares one taker of each sort: a namespace function, a static member and a constructor.
    // Setting has no symbol field and Mark::set takes a `text`, so neither may lead to a name.
    const QString header = QStringLiteral(R"src(
namespace Symbols { QIcon icon(const QString& name, const QColor& colour, int size = 16); }
struct Item {
    QString title;
    QString symbol;  // a symbol name
    std::function<void()> run;
    bool operator==(const Item& other) const { return title == other.title; }
    static Item action(const QString& title, const QString& symbol, std::function<void()> run);
};
struct Setting { QString key; bool fallback; };
class Mark : public QWidget { public: Mark(const QString& symbol, int size); void set(const QString& text); };
)src");
    // Mixes names that must be found with texts of the same shape that must not: a settings key, a
    // comment, an argument to `set`, a title and a JSON value under another key.
    const QString source = QStringLiteral(R"src(
using Entry = Item;
const Setting shown{"hub.shown.mark", true};  // a settings key, not a symbol
// "commented.out" in a comment
QString tileSymbol(bool on) { return on ? QStringLiteral("star.fill") : QStringLiteral("star"); }
void build() {
    button->setIcon(Symbols::icon(QStringLiteral("gearshape"), Qt::black));
    list << Entry::action(QStringLiteral("Archive"), QStringLiteral("archivebox"), [] {});
    auto* m = new Mark(open ? QStringLiteral("bell") : QStringLiteral("bell.slash"), 14);
    m->set(QStringLiteral("plain.words"));
    row.symbol = QStringLiteral("moon.zzz");
    row.title = QStringLiteral("title.text");
    file = value(QStringLiteral("icon"));
    const QString icon = object.value(QStringLiteral("symbol")).toString();
    static const QList<Item> table{
        {QStringLiteral("Resume"), QStringLiteral("play.circle"), nullptr},
        {QStringLiteral("Stop"), "stop.circle", nullptr},
    };
    const QByteArray person = R"x({"hidden": true, "icon": "person.fill", "name": "some.one"})x";
}
)src");
    // Both texts go through cleaned() just as the program's files do, so comments and raw strings
    // are tested along with the scan.
    const QMap<QString, QString> found = symbolNames({{QStringLiteral("a/Item.h"), cleaned(header)},
                                                      {QStringLiteral("a/Build.cpp"), cleaned(source)}});
    const QStringList expected{"archivebox", "bell", "bell.slash", "gearshape", "moon.zzz", "person.fill",
                               "play.circle", "star", "star.fill", "stop.circle"};
    // QMap hands out its keys sorted, so the expected list has to be in that order too.
    EXPECT_EQ(QStringList(found.keys()), expected);
}

TEST(SymbolNames, EveryNameTheProgramAsksForIsInTheTable)
{
    // If the scan found nothing, the loop over `used` would pass without checking anything; the
    // known names below make sure that each kind of place still gives results.
    const QMap<QString, QString> used = symbolNames(programSources());
    // Names asked for in each kind of place the scan reads.
    for (const char* name : {"ellipsis", "moon.zzz", "archivebox", "bubble.right", "person.fill.questionmark",
                             "heart.text.square", "eye.fill", "text.bubble", "paperplane.fill", "pause.circle",
                             "questionmark.circle", "wrench.and.screwdriver", "arrow.down.left.and.arrow.up.right"})
        EXPECT_TRUE(used.contains(QString::fromLatin1(name))) << name;
    const QStringList table = Symbols::names();
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
        EXPECT_TRUE(table.contains(it.key())) << it.key().toStdString() << " (asked for in " << it.value().toStdString() << ")";
        // Being listed is not enough: the name must also resolve to something other than the
        // fallback drawing.
        EXPECT_NE(Symbols::sourceOf(it.key()), Symbols::Source::fallback) << it.key().toStdString();
    }
}
