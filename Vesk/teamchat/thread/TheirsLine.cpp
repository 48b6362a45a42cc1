/*
 * Builds the values of one reply bubble. The run's status, and for a done run its cut file, choose
 * a Content; make() then fills the fields which that kind needs and leaves those of the other
 * kinds at their defaults. Steps stands apart from this: it keeps its state between calls, so the
 * same object has to be updated each time for its check to save a read.
 */
#include "teamchat/thread/TheirsLine.h"

#include "app/Clock.h"
#include "app/Mirel.h"
#include "base/Text.h"
#include "teamchat/chats/MembersLinks.h"
#include "teamchat/TeamChatCaches.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/TeamReactions.h"
#include "teamchat/thread/TeamWho.h"
#include "teamchat/thread/ThreadParts.h"

#include <QFileInfo>

TheirsLine::Content TheirsLine::contentOf(const QString& status, bool cut)
{
    if (status == QLatin1String("working")) return Content::working;
    if (status == QLatin1String("done")) return cut ? Content::cut : Content::finished;
    if (status == QLatin1String("interrupted")) return Content::interrupted;
    // Any other status, known or not, shows as a failure.
    return Content::failure;
}

QString TheirsLine::failureTitleOf(const QString& status)
{
    return status == QLatin1String("died") ? QStringLiteral("Stopped unexpectedly") : QStringLiteral("Something went wrong");
}

bool TheirsLine::plainText(const QString& text)
{
    // Leans towards Markdown: a mark anywhere in the text counts, so "C# code" is refused for its
    // "# ", while a list dash matters only at the start.
    if (Text::graphemeCount(text) >= 600) return false;
    if (text.contains(QLatin1Char('\n'))) return false;
    for (const char* mark : {"**", "`", "](", "# ", "__"})
        if (text.contains(QLatin1String(mark))) return false;
    return !text.startsWith(QLatin1String("- "));
}

TeamAvatar TheirsLine::avatarOf(const QString& sender, const QColor& color, const ChatID& chat)
{
    if (sender == Mirel::name()) return TeamAvatar::mirel();
    if (chat.kind == ChatID::Kind::dm) {
        // Faces are looked up only in direct chats; a sender without a cached one gets an initial.
        const auto& faces = TeamChatCaches::shared().faces;
        if (const auto it = faces.constFind(sender); it != faces.constEnd()) return *it;
    }
    return TeamAvatar::initialOf(sender, color);
}

TheirsLine TheirsLine::make(const Run& run, const std::optional<QString>& sender, const QColor& color, bool report,
                            bool group, const ChatID& chat, const AgentStore& store, const TeamChatState& state)
{
    TheirsLine line;
    line.run = run;
    line.sender = sender;
    line.color = color;
    line.report = report;
    line.group = group;
    if (group && sender) line.avatar = avatarOf(*sender, color, chat);
    line.from = sender ? *sender : TeamWho::of(chat, store).title;

    std::optional<QString> cut;
    if (run.status == QLatin1String("done")) cut = RunFiles::text(run.file(QStringLiteral("cut")));
    // The test is for a value, not for its content, so an empty cut text would still mean cut.
    line.content = contentOf(run.status, bool(cut));
    if (run.status == QLatin1String("done")) line.asked = run.asked();

    const std::optional<QDateTime> date = run.date();
    // No-break spaces keep the parts of the time on one line.
    line.time = date ? Clock::time(*date).replace(QLatin1Char(' '), QChar(0x00A0)) : QString();
    switch (line.content) {
    case Content::working:
    case Content::interrupted: break;
    case Content::cut:
        // cut holds a value here, since contentOf() gives Content::cut only when it does.
        line.heard = *cut;
        line.result = run.result();
        break;
    case Content::finished:
        line.result = run.result();
        if (line.result) {
            line.text = line.result->trimmed();
            line.plain = plainText(line.text);
            line.names = MembersLinks::mentions(chat, store);
        }
        break;
    case Content::failure:
        line.failureTitle = failureTitleOf(run.status);
        line.failureText = ThreadParts::failure(run);
        if (!line.failureText) line.errorText = run.errorText();
        break;
    }
    line.reactions = TeamReactions::get(run, false, state.look().reactTick());
    line.style = state.look().reactionStyle();
    return line;
}

bool TheirsLine::Steps::update(const Run& run)
{
    const QFileInfo info(run.file(QStringLiteral("events.jsonl")));
    const QDateTime when = info.exists() ? info.lastModified() : QDateTime();
    const qint64 bytes = info.exists() ? info.size() : -1;
    // A missing file is kept as a null date and size -1, which is also how a fresh Steps starts,
    // so reads > 0 is what lets the first call through. After that a change of either date or size
    // is enough to read again.
    if (reads > 0 && when == modified && bytes == size) return false;
    modified = when;
    size = bytes;
    const QStringList steps = run.steps();
    latest = steps.isEmpty() ? QString() : steps.last();
    ++reads;
    return true;
}

double TheirsLine::topSpace() const
{
    return style == TeamReactionStyle::apple && !reactions.isEmpty() ? 16 : 0;
}
