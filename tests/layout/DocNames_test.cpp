// docs/ARCHITECTURE.md is read by newcomers as the truth about the tree: every file it
// names must exist, and every type or function it names in backticks must still be
// written somewhere in the sources.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/TestPaths.h"

namespace docnames {

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Adds the identifiers of `text` to `words`; a plain loop, as a regular expression over
// every file of the tree costs seconds in the sanitized build.
void addWords(const QString& text, QSet<QString>& words)
{
    const auto starts = [](QChar c) { return c.isLetter() || c == '_'; };
    for (qsizetype i = 0; i < text.size();) {
        if (!starts(text.at(i)) || (i > 0 && (text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == '_'))) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < text.size() && (text.at(j).isLetterOrNumber() || text.at(j) == '_')) ++j;
        words.insert(text.mid(i, j - i));
        i = j;
    }
}

// The words of every source, script and build file, for looking names up.
QSet<QString> sourceWords(const QString& root)
{
    QSet<QString> words;
    for (const char* folder : {"Vesk", "tests", "bench", "fuzz", "engine-standin", "speech-standin",
                               "claude-standin", "maps", "cmake", "scripts"}) {
        QDirIterator it(root + '/' + QLatin1String(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(".md") || path.endsWith(".png") || path.endsWith(".wav") || path.endsWith(".txt")) continue;
            addWords(readAll(path), words);
        }
    }
    addWords(readAll(root + QStringLiteral("/CMakeLists.txt")), words);
    return words;
}

// What a doc names that the tree no longer has: files (a path with a folder: the end of
// a path in the tree) and, in backticks, identifiers
// (`AgentStore`, `Files::writeAtomic`, `store.requests()`): each name in them that is
// not a plain word must be found among `words`.
QStringList missingNames(const QString& doc, const std::function<bool(const QString&)>& fileExists,
                         const QSet<QString>& words)
{
    QStringList missing;
    static const QRegularExpression path(
        QStringLiteral(R"((?<![\w/<.…-])((?:[\w.-]+/)+[\w-]+\.(?:h|cpp|cc|cmake|md|txt|in))(?![\w/]))"));
    for (auto m = path.globalMatch(doc); m.hasNext();) {
        const QString p = m.next().captured(1);
        if (p.contains(QStringLiteral("…")) || p.contains('<') || p.contains("FakeX")) continue;
        if (!fileExists(p)) missing << p;
    }
    static const QRegularExpression code(QStringLiteral("`([^`]+)`"));
    static const QRegularExpression ident(QStringLiteral(R"([A-Za-z_][A-Za-z0-9_]*)"));
    for (auto m = code.globalMatch(doc); m.hasNext();) {
        const QString span = m.next().captured(1);
        // Paths, commands, keys and placeholders are prose; names of code are CamelCase or
        // qualified.
        if (span.contains('/') || span.contains(' ') || span.contains('<') || span.contains('=')
            || span.startsWith('-') || span.contains('"'))
            continue;
        for (auto w = ident.globalMatch(span); w.hasNext();) {
            const QString name = w.next().captured();
            const bool codeLike = name.contains("::") || (name.size() > 2 && name.at(0).isUpper()
                                                          && std::any_of(name.begin() + 1, name.end(),
                                                                         [](QChar c) { return c.isUpper(); }))
                || span.contains("::") || span.contains('(');
            if (!codeLike || name.size() < 3) continue;
            if (!words.contains(name)) missing << name;
        }
    }
    missing.removeDuplicates();
    return missing;
}

}  // namespace docnames

using namespace docnames;

TEST(DocNames, AMissingFileOrNameIsTold)
{
    const QSet<QString> words{"AgentStore", "writeAtomic", "Files", "requests", "store"};
    const auto exists = [](const QString& p) { return p == "base/Files.h" || p == "tests/layout/Layers_test.cpp"; };
    struct Case { const char* doc; QStringList missing; } cases[] = {
        {"`AgentStore` writes through `Files::writeAtomic` (base/Files.h).", {}},
        {"`store.requests().ask(...)`, held by `tests/layout/Layers_test.cpp`", {"ask"}},
        {"the old `HubStore` in hub/HubStore.h", {"hub/HubStore.h", "HubStore"}},
        {"`TeamChat::renderAdvanced` draws it", {"TeamChat", "renderAdvanced"}},
        {"each `view/<Area>Scenes` and `…Window.h`, `VESK_BENCH_ONLY=idle`, `scripts/bench`", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(missingNames(QString::fromUtf8(c.doc), exists, words), c.missing) << c.doc;
}

TEST(DocNames, TheArchitectureNamesOnlyWhatExists)
{
    const QString root = VESK_SOURCE_DIR;
    const QString doc = readAll(root + QStringLiteral("/docs/ARCHITECTURE.md"));
    ASSERT_FALSE(doc.isEmpty());
    QStringList files;
    for (const QString& top : QDir(root).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
        // Build folders and git's are not the tree.
        if (top.startsWith("build") || top.startsWith('.')) continue;
        if (QFileInfo(root + '/' + top).isFile()) files << root + '/' + top;
        for (QDirIterator it(root + '/' + top, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files << it.next();
    }
    const auto exists = [&](const QString& p) {
        return std::any_of(files.begin(), files.end(), [&](const QString& f) { return f.endsWith('/' + p); });
    };
    const QStringList missing = missingNames(doc, exists, sourceWords(root));
    EXPECT_TRUE(missing.isEmpty()) << "docs/ARCHITECTURE.md names what the tree no longer has: "
                                   << missing.join(", ").toStdString();
}
