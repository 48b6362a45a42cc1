/*
 * Reads and writes reactions as text files in the run folder, with no copy kept in memory.
 * toggle() starts from get(), adds or removes one entry and stores the whole list again. The tick
 * is bumped last, after the file and the rating, so a view that redraws on it reads the new list.
 */
#include "teamchat/thread/TeamReactions.h"

#include "agents/AgentStore.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Text.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatState.h"

#include <QFile>
#include <QFileInfo>

namespace TeamReactions {
namespace {

const QString thumbsUp = QStringLiteral("\U0001F44D");
const QString thumbsDown = QStringLiteral("\U0001F44E");

}  // namespace

const QStringList& all()
{
    static const QStringList quick{
        QStringLiteral("\u2764\uFE0F"), thumbsUp, thumbsDown, QStringLiteral("\U0001F602"),
        QStringLiteral("\U0001F525"), QStringLiteral("\u203C\uFE0F"), QStringLiteral("\u2753"),
    };
    return quick;
}

// Gives a reference to one shared value, so callers set or clear the samples by assigning to it.
std::optional<QStringList>& preview()
{
    static std::optional<QStringList> shown;
    return shown;
}

QString fileName(bool mine)
{
    return mine ? QStringLiteral("reaction-question") : QStringLiteral("reaction");
}

QStringList get(const Run& run, bool mine, int)
{
    if (!mine && preview()) return *preview();
    QStringList out;
    // Only spaces and tabs are trimmed: a carriage return stays part of its entry.
    const QString text = RunFiles::text(run.file(fileName(mine))).value_or(QString());
    for (const QString& piece : text.split(QLatin1Char('\n'))) {
        const QString entry = Text::trimBlanks(piece);
        // The line feed that toggle() puts after the last entry yields an empty piece, which is
        // dropped here.
        if (!entry.isEmpty()) out << entry;
    }
    if (out.isEmpty() && !mine) {
        const std::optional<QString> rating = run.rating();
        if (rating == QStringLiteral("useful")) out << thumbsUp;
        else if (rating == QStringLiteral("not")) out << thumbsDown;
    }
    return out;
}

QString ratingOf(const QStringList& list)
{
    // 👍 is tested first, so a list with both thumbs counts as useful.
    if (list.contains(thumbsUp)) return QStringLiteral("useful");
    if (list.contains(thumbsDown)) return QStringLiteral("not");
    return {};
}

void toggle(const QString& emoji, const Run& run, bool mine, bool report, AgentStore& store, TeamChatState& state)
{
    // The list may stem from the rating instead of a file. On a report rated useful without a
    // file, adding 🔥 writes 👍 and 🔥, while toggling 👍 leaves an empty list and passes on the
    // rating "".
    QStringList list = get(run, mine);
    const qsizetype at = list.indexOf(emoji);
    if (at >= 0) list.removeAt(at);
    else list << emoji;

    const QString path = run.file(fileName(mine));
    if (list.isEmpty()) QFile::remove(path);
    else Files::writeInside(QFileInfo(run.dir()).path(), path, (list.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());

    if (report && !mine) store.operations().rate(run, ratingOf(list));
    state.look().bumpReactTick();
}

void toggle(const QString& emoji, const Run& run, bool mine, bool report, AgentStore& store)
{
    toggle(emoji, run, mine, report, store, TeamChat::state());
}

}  // namespace TeamReactions
