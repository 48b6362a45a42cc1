#include "profiles/AgentMemory.h"

#include "agents/AgentStore.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "platform/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringConverter>

namespace AgentMemory {
namespace {

struct Cached {
    QDateTime modified;
    qint64 size = -1;
    QString summary;
};

QString readUtf8(const QString& file)
{
    // Files::read never blocks on a pipe or reads a folder: both count as unreadable.
    const std::optional<QByteArray> bytes = Files::read(file);
    if (!bytes) return {};
    auto decode = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decode(*bytes);
    return decode.hasError() ? QString() : text;
}

}  // namespace

QString path(const QString& agent, const AgentStore& store)
{
    return store.home() + QLatin1Char('/') + agent + QStringLiteral("/memory.md");
}

QString summaryOf(const QString& text)
{
    // Lines end at a line feed, but not at one that follows a carriage return: the
    // pair is one character of text that ends no line.
    qsizetype notes = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size() || (text[i] == QLatin1Char('\n') && (i == 0 || text[i - 1] != QLatin1Char('\r')));
        if (!end) continue;
        if (QStringView(text).sliced(start, i - start).startsWith(QStringLiteral("- "))) ++notes;
        start = i + 1;
    }
    qsizetype words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        if (c.isSpace()) inWord = false;
        else if (!inWord) inWord = true, ++words;
    }
    if (words == 0) return QStringLiteral("Nothing yet");
    return QString::number(notes) + (notes == 1 ? QStringLiteral(" note") : QStringLiteral(" notes")) +
           QStringLiteral(" · ") + QString::number(words) + QStringLiteral(" words");
}

QString summary(const QString& agent, const AgentStore& store)
{
    // The profile asks on every store or chat change; a file read once stays
    // known until it changes on disk.
    static QHash<QString, Cached> cache;
    const QString file = path(agent, store);
    const QFileInfo info(file);
    if (!info.exists()) {
        cache.remove(file);
        return summaryOf({});
    }
    const QDateTime modified = info.lastModified();
    auto it = cache.constFind(file);
    if (it != cache.cend() && it->modified == modified && it->size == info.size()) return it->summary;
    const QString text = summaryOf(readUtf8(file));
    cache.insert(file, {modified, info.size(), text});
    return text;
}

void open(const QString& agent, const AgentStore& store)
{
    const QString file = path(agent, store);
    if (!QFileInfo::exists(file)) {
        Files::makeFolder(QFileInfo(file).absolutePath());
        Files::writeAtomic(file, {}, Files::Private);
    }
    Workspace::shared().openFile(file);
}

}  // namespace AgentMemory
