// Without the sanitizers a whole folder compiles as one batch, so two files of a folder
// that each define the same file-local name break that build alone; the test build,
// in smaller batches, would not notice. A test program's files share batches across its
// folders, split where they fall. This reads the names and finds such pairs.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include "support/TestPaths.h"

namespace {

// The text with comments, strings, characters and preprocessor lines (with the lines
// their backslashes join) blanked out.
QString codeOnly(QString text)
{
    static const QList<std::pair<QRegularExpression, QString>> steps = {
        {QRegularExpression(QStringLiteral("//[^\\n]*")), QString()},
        {QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption), QString()},
        {QRegularExpression(QStringLiteral("R\"(\\w*)\\((.|\\n)*?\\)\\1\"")), QStringLiteral("\"\"")},
        {QRegularExpression(QStringLiteral("\"(\\\\.|[^\"\\\\\\n])*\"")), QStringLiteral("\"\"")},
        {QRegularExpression(QStringLiteral("'(\\\\.|[^'\\\\\\n])*'")), QStringLiteral("''")},
        {QRegularExpression(QStringLiteral("^\\s*#(?:\\\\[\\s\\S]|[^\\\\\\n])*"), QRegularExpression::MultilineOption), QString()},
    };
    for (const auto& [pattern, with] : steps) text.replace(pattern, with);
    return text;
}

// Where `c` first stands outside template brackets, or -1.
int outsideAngles(const QString& s, QChar c)
{
    int angles = 0;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '<') ++angles;
        else if (s[i] == '>' && angles > 0) --angles;
        else if (s[i] == c && angles == 0) return i;
    }
    return -1;
}

// "(const QString& text, int n = 2) const" as "(const QString&,int=)": overloads that
// differ in their parameters may share a name.
QString parameterTypes(const QString& fromParen)
{
    QStringList types;
    QString current;
    int depth = 0;
    auto take = [&] {
        QString p = current.simplified();
        current.clear();
        const int eq = outsideAngles(p, '=');
        if (eq >= 0) p = p.left(eq).trimmed();
        static const QRegularExpression named(QStringLiteral("^(.*[\\w>&*])\\s+\\w+$"));
        if (const auto m = named.match(p); m.hasMatch()) p = m.captured(1);
        // A parameter with a default is marked, for the calls that may leave it out.
        if (!p.isEmpty()) types << (eq >= 0 ? p + QLatin1Char('=') : p);
    };
    for (int i = 1; i < fromParen.size(); ++i) {
        const QChar c = fromParen[i];
        if (c == '(' || c == '<' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == '>' || c == ']' || c == '}') {
            if (depth == 0) break;
            --depth;
        }
        if (c == ',' && depth == 0) take();
        else current += c;
    }
    take();
    return QLatin1Char('(') + types.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The name a statement at file scope defines, with the statement itself for aliases,
// which may be repeated word for word.
std::optional<std::pair<QString, QString>> defined(const QString& statement, bool opensBlock)
{
    static const QRegularExpression templatePrefix(QStringLiteral("^template\\s*<[^{]*?>\\s*"));
    static const QRegularExpression type(QStringLiteral("^(?:class|struct|union|enum(?:\\s+class)?)\\s+(\\w+)"));
    static const QRegularExpression assignment(QStringLiteral("[^=!<>+\\-*/|&]=(?!=)"));
    static const QRegularExpression lastWord(QStringLiteral("(\\w+)\\s*(?:\\[[^\\]]*\\]\\s*)?$"));
    QString s = statement.simplified();
    s.remove(templatePrefix);
    if (s.isEmpty() || s.startsWith(QLatin1String("friend ")) || s.startsWith(QLatin1String("typedef ")))
        return std::nullopt;
    if (s.startsWith(QLatin1String("using "))) {
        static const QRegularExpression alias(QStringLiteral("^using (\\w+) ?="));
        if (const auto m = alias.match(s); m.hasMatch()) return std::pair{m.captured(1), s};
        return std::nullopt;
    }
    if (const auto m = type.match(s); m.hasMatch()) {
        if (opensBlock) return std::pair{m.captured(1), QString()};
        if (!s.contains('=') && !s.contains('(')) return std::nullopt;  // a declaration only
    }
    const int paren = outsideAngles(s, '(');
    const auto eq = assignment.match(s);
    if (eq.hasMatch() && (paren < 0 || eq.capturedStart() < paren)) {
        if (const auto m = lastWord.match(s.left(eq.capturedStart() + 1)); m.hasMatch())
            return std::pair{m.captured(1), QString()};
        return std::nullopt;
    }
    if (paren >= 0) {
        if (!opensBlock) {
            // "const QDateTime now(QDate(2026, 3, 11), QTime(10, 0));" is a variable: values
            // in the parentheses, not parameters. Otherwise a function declared here, defined below.
            static const QRegularExpression typeAndName(QStringLiteral("\\w[\\w:<>,*&\\s]*\\s[*&]?(\\w+)\\s*$"));
            static const QRegularExpression value(QStringLiteral("[\"'(]|\\b\\d"));
            const auto m = typeAndName.match(s.left(paren));
            if (m.hasMatch() && value.match(s.mid(paren + 1)).hasMatch()) return std::pair{m.captured(1), QString()};
            return std::nullopt;
        }
        if (const auto m = lastWord.match(s.left(paren)); m.hasMatch() && m.captured(1) != QLatin1String("operator"))
            return std::pair{m.captured(1), parameterTypes(s.mid(paren))};
        return std::nullopt;
    }
    if (const auto m = lastWord.match(s); m.hasMatch()) return std::pair{m.captured(1), QString()};
    return std::nullopt;
}

// Names a file defines in its anonymous namespaces or as `static` at file scope, and the
// macros it leaves defined for the files after it in a batch (with their definitions,
// which may be repeated word for word).
QMap<QString, QString> fileLocalNames(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString source = QString::fromUtf8(file.readAll());
    QMap<QString, QString> names;
    static const QRegularExpression directive(
        QStringLiteral("^\\s*#\\s*(define|undef)\\s+(\\w+)((?:\\\\[\\s\\S]|[^\\\\\\n])*)"),
        QRegularExpression::MultilineOption);
    for (auto m = directive.globalMatch(source); m.hasNext();) {
        const auto d = m.next();
        if (d.captured(1) == QLatin1String("define"))
            names.insert(d.captured(2), QStringLiteral("#define ") + d.captured(2) + d.captured(3).simplified());
        else
            names.remove(d.captured(2));
    }
    const QString text = codeOnly(source);
    int depth = 0;
    int anonymous = -1;  // the depth inside the open anonymous namespace
    QList<bool> opened;  // per open brace: whether it opened an anonymous namespace
    QString statement;
    auto local = [&](const QString& s) {
        return (anonymous >= 0 && depth == anonymous) || (depth == 0 && s.trimmed().startsWith(QLatin1String("static ")));
    };
    for (const QChar c : text) {
        if (c == '{') {
            // One inside a named namespace is scoped by it: only those at file scope are shared.
            const bool isAnonymous = depth == 0 && statement.trimmed() == QLatin1String("namespace");
            if (isAnonymous) {
                anonymous = depth + 1;
            } else if (local(statement)) {
                if (const auto name = defined(statement, true)) names.insert(name->first, name->second);
            }
            opened.append(isAnonymous);
            ++depth;
            statement.clear();
        } else if (c == '}') {
            --depth;
            if (!opened.isEmpty() && opened.takeLast()) anonymous = -1;
            statement.clear();
        } else if (c == ';') {
            if (local(statement))
                if (const auto name = defined(statement, false)) names.insert(name->first, name->second);
            statement.clear();
        } else {
            statement += c;
        }
    }
    return names;
}

// The types of "(const QString&,int=)", each with its mark of a default.
QStringList typesOf(const QString& parameters)
{
    QStringList types;
    QString current;
    int angles = 0;
    for (const QChar c : parameters.mid(1, parameters.size() - 2)) {
        if (c == '<') ++angles;
        if (c == '>') --angles;
        if (c == ',' && angles == 0) {
            types << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) types << current;
    return types;
}

// Whether a call could take either of two overloads alike: for some number of arguments
// both accept, their leading parameters are of the same types.
bool ambiguous(const QString& first, const QString& second)
{
    const QStringList a = typesOf(first);
    const QStringList b = typesOf(second);
    auto required = [](const QStringList& types) {
        qsizetype n = 0;
        while (n < types.size() && !types[n].endsWith('=')) ++n;
        return n;
    };
    auto bare = [](const QString& type) { return type.endsWith('=') ? type.chopped(1) : type; };
    for (qsizetype k = std::max(required(a), required(b)); k <= std::min(a.size(), b.size()); ++k) {
        bool same = true;
        for (qsizetype i = 0; i < k && same; ++i) same = bare(a[i]) == bare(b[i]);
        if (same) return true;
    }
    return false;
}

struct Clash {
    QString name;
    QString first;
    QString second;
};

// Files that may share a batch: those of one folder, or with `wholeSubtrees` those under
// one folder of the root (a test program's files, in whichever of its folders).
QList<Clash> clashesUnder(const QString& root, bool wholeSubtrees = false)
{
    // Per group: each name with the file that defined it first, and its alias text or
    // parameter types.
    QMap<QString, QMap<QString, std::pair<QString, QString>>> seen;
    QList<Clash> clashes;
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    for (const QString& path : files) {
        const QString shortPath = path.mid(root.size() + 1);
        auto& folder = seen[wholeSubtrees ? shortPath.section('/', 0, 0) : QFileInfo(path).path()];
        const auto names = fileLocalNames(path);
        for (auto n = names.begin(); n != names.end(); ++n) {
            const auto before = folder.constFind(n.key());
            if (before == folder.constEnd()) {
                folder.insert(n.key(), {shortPath, n.value()});
            } else {
                const QString& first = before->second;
                const QString& again = n.value();
                const bool sameAlias =
                    (first.startsWith(QLatin1String("using ")) || first.startsWith('#')) && first == again;
                const bool overloads = first.startsWith('(') && again.startsWith('(') && !ambiguous(first, again);
                if (!sameAlias && !overloads) clashes.append({n.key(), before->first, shortPath});
            }
        }
    }
    return clashes;
}

}  // namespace

TEST(FileLocalNames, AreReadFromAnonymousNamespacesAndStaticDefinitions)
{
    const QString dir = QDir::tempPath() + QStringLiteral("/vesk-locals-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(dir + "/a");
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir + "/a/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("One.cpp", "#include \"x.h\"\n"
                     "namespace {\n"
                     "constexpr int padding = 24; // padding\n"
                     "using J = Json;\n"
                     "class Card : public QWidget {\n  void f() { int inner = 1; }\n};\n"
                     "QString label(const QString& t)\n{\n    return t + \"{\";\n}\n"
                     "QFont sized(const QFont& f, qreal points, QFont::Weight w = QFont::Normal) { return f; }\n"
                     "std::function<void()> site(const QString& path) { return {}; }\n"
                     "}  // namespace\n"
                     "namespace Named {\nnamespace {\nint held() { return 0; }\n}\n}\n"
                     "static int counter = 0;\n"
                     "int One::size() const { return padding; }\n");
    write("Two.cpp", "namespace {\n"
                     "constexpr int padding = 20;\n"
                     "using J = Json;\n"
                     "/* class Card { */\n"
                     "QString label(const QString& other) { return other; }\n"
                     "QFont sized(QFont f, int pixels) { return f; }\n"
                     "std::function<void()> call(int n) { return {}; }\n"
                     "}\n"
                     "namespace Other {\nnamespace {\nint held() { return 1; }\n}\n}\n"
                     "int counter(int) { return 1; }\n"
                     "int inner = 2;\n");
    const auto clashes = clashesUnder(dir);
    QStringList found;
    for (const Clash& c : clashes) found << c.name;
    found.sort();
    // The identical alias, overloads, the commented class, names scoped by a named
    // namespace, the exported function and the member's local are no clash.
    EXPECT_EQ(found, QStringList({"label", "padding"}));
    QDir(dir).removeRecursively();
}

TEST(FileLocalNames, ReachAcrossAProgramsFoldersAndIncludeMacrosLeftDefined)
{
    const QString dir = QDir::tempPath() + QStringLiteral("/vesk-program-locals-%1").arg(QCoreApplication::applicationPid());
    auto write = [&](const QString& name, const QByteArray& text) {
        QDir().mkpath(QFileInfo(dir + "/" + name).path());
        QFile f(dir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("calls/One_test.cpp", "#define SKIP_QUIET(x) \\\n  if (x) return\n"
                                "#define SAME_MARK 1\n"
                                "#define UNDONE 1\n"
                                "namespace {\nint helper() { return 1; }\n"
                                "const QDateTime now(QDate(2026, 3, 11), QTime(10, 0));\n"
                                "int later(int n);\n"
                                "Sat named(const QString& name) { return {}; }\n"
                                "int count(int n) { return n; }\n"
                                "int later(int n) { return n; }\n}\n"
                                "#undef UNDONE\n");
    write("calls/view/Two_test.cpp", "#define SKIP_QUIET(x) \\\n  if (!x) return\n"
                                     "#define SAME_MARK 1\n"
                                     "#define UNDONE 2\n"
                                     "namespace {\nint helper() { return 2; }\n"
                                     "const QDateTime now(QDate(2025, 1, 1));\n"
                                     "Sat named(const QString& name, const QString& web = {}) { return {}; }\n"
                                     "int count(const QString& text, int from = 0) { return 0; }\n"
                                     "int later(const QString& s) { return 0; }\n}\n");
    write("voice/Three_test.cpp", "namespace {\nint helper() { return 3; }\n}\n#define SKIP_QUIET(x)\n");
    auto names = [](const QList<Clash>& clashes) {
        QStringList found;
        for (const Clash& c : clashes) found << c.name + ": " + c.first + " " + c.second;
        found.sort();
        return found;
    };
    // Folder by folder, the view's files are apart; by program they meet, but the programs
    // stay apart. A macro undefined at its file's end, or defined alike, is no clash, nor
    // are overloads no call could take alike; one whose defaults let a call take either is.
    EXPECT_EQ(names(clashesUnder(dir)), QStringList());
    EXPECT_EQ(names(clashesUnder(dir, true)),
              QStringList({"SKIP_QUIET: calls/One_test.cpp calls/view/Two_test.cpp",
                           "helper: calls/One_test.cpp calls/view/Two_test.cpp",
                           "named: calls/One_test.cpp calls/view/Two_test.cpp",
                           "now: calls/One_test.cpp calls/view/Two_test.cpp"}));
    QDir(dir).removeRecursively();
}

TEST(FileLocalNames, AreUniqueWithinAFolder)
{
    // A test program's files share batches across its folders, so there the scope is
    // the program: everything under one folder of tests/.
    const QList<std::pair<const char*, bool>> trees = {
        {"Vesk", false}, {"maps", false}, {"engine-standin", false}, {"speech-standin", false},
        {"claude-standin", false}, {"tests", true},
    };
    for (const auto& [tree, wholeSubtrees] : trees) {
        const auto clashes = clashesUnder(VESK_SOURCE_DIR + QStringLiteral("/") + QLatin1String(tree), wholeSubtrees);
        for (const Clash& c : clashes)
            ADD_FAILURE() << tree << ": '" << c.name.toStdString() << "' is file-local in both " << c.first.toStdString()
                          << " and " << c.second.toStdString() << ": rename one, or share it through a header";
    }
}
