/*
 * Gathers what the user's own bubble shows into plain values. make() alone reads the run folder,
 * the store and the reactions; the chip's texts and topSpace() work from the fields it filled. The
 * line compares by value, so a freshly made one can be held against the last to see whether
 * anything changed.
 */
#include "teamchat/thread/MineLine.h"

#include "app/Clock.h"
#include "base/Files.h"
#include "teamchat/thread/BubbleParts.h"
#include "teamchat/chats/MembersLinks.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/TeamReactions.h"
#include "teamchat/thread/ThreadParts.h"

#include <QFileInfo>

QString MineLine::CameraChip::label() const
{
    return screen ? QStringLiteral("Screen") : QStringLiteral("Video");
}

QString MineLine::CameraChip::symbol() const
{
    return screen ? QStringLiteral("rectangle.on.rectangle") : QStringLiteral("video.fill");
}

QString MineLine::CameraChip::help() const
{
    return screen ? QStringLiteral("The agent saw a screenshot with this. Click to see it.")
                  : QStringLiteral("The agent saw a photo from your camera with this. Click to see it.");
}

MineLine MineLine::make(const Run& run, const std::optional<QString>& via, const ChatID& chat,
                        const AgentStore& store, const TeamChatState& state)
{
    MineLine line;
    line.run = run;
    // Without a quote the split hands back the whole question as its rest, so the text is set the
    // same way in both cases.
    const ThreadParts::Quoted split = ThreadParts::splitQuote(run.question);
    if (split.quote) {
        line.quoteHeader = split.quote->header;
        line.quoteText = split.quote->text;
    }
    line.text = split.rest;
    line.names = MembersLinks::mentions(chat, store);

    // The camera file decides first: run.image() is asked only when that file is absent, so a line
    // never has both a chip and a picture.
    const QString camera = run.file(QStringLiteral("camera"));
    if (QFileInfo::exists(camera)) {
        // An unreadable file still shows the chip, as a camera photo.
        const std::optional<QString> said = RunFiles::text(camera);
        line.camera = CameraChip{said && said->startsWith(QLatin1String("screen"))};
    } else if (const std::optional<QString> image = run.image()) {
        line.picture = image;
    }

    const std::optional<QDateTime> date = run.date();
    line.time = date ? Clock::time(*date) : QString();
    line.done = run.status != QLatin1String("working");
    line.stamp = BubbleParts::stamp(date, true);
    line.reactions = TeamReactions::get(run, true, state.look().reactTick());
    line.style = state.look().reactionStyle();
    if (via) line.caption = QStringLiteral("Sent ") + *via;
    return line;
}

double MineLine::topSpace() const
{
    return style == TeamReactionStyle::apple && !reactions.isEmpty() ? 16 : 0;
}
