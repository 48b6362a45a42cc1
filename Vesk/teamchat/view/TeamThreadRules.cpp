// The thread view's rules that need no display: its window of lines, the composer's
// placeholder, group style, the typing and intro texts and when to scroll.
#include "teamchat/view/TeamThread.h"

#include "app/Mirel.h"

QList<TeamLine> TeamThread::window(const QList<TeamLine>& lines, int n)
{
    // A count at or above the size returns the list as it is, even if it does not open with a day
    // line.
    if (n >= lines.size()) return lines;
    // A negative n counts as zero; the slice is then empty and the search below still adds the
    // last day line, if there is one.
    const qsizetype start = lines.size() - qMax(0, n);
    QList<TeamLine> slice = lines.mid(start);
    if (!slice.isEmpty() && slice.first().kind == TeamLine::Kind::day) return slice;
    for (qsizetype i = start - 1; i >= 0; --i) {
        if (lines[i].kind != TeamLine::Kind::day) continue;
        slice.prepend(lines[i]);
        break;
    }
    return slice;
}

QString TeamThread::placeholder(const TeamWho& who, bool busy, const ChatID& chat, bool freshMirel)
{
    // The order decides: a busy chat gets the type-ahead text even when it is a meeting or a fresh
    // chat.
    if (busy) return who.title + QStringLiteral(" is working. Type ahead; it sends when done");
    if (chat.kind == ChatID::Kind::meeting) return QStringLiteral("Reply to the meeting…");
    if (chat.kind == ChatID::Kind::mirel && freshMirel) return QStringLiteral("New chat with ") + Mirel::name() + QStringLiteral("…");
    return QStringLiteral("Message ") + who.title + QStringLiteral("…");
}

QString TeamThread::notStartedText(const QString& app, const QStringList& needs, const QString& engine)
{
    QString text = app + QStringLiteral(" couldn't start its engine, so this message was not sent; it is back in the box below.");
    if (!needs.isEmpty()) return text + QStringLiteral("\n\n") + needs.join(QStringLiteral("\n\n"));
    return text + QStringLiteral("\n\nThe engine should be at ") + engine + QStringLiteral(". Put it there (reinstall ") + app
           + QStringLiteral(" if it is gone), then send the message again.");
}

bool TeamThread::isGroup(const TeamWho& who)
{
    return who.meeting.has_value() || (who.agent && who.agent->mission.has_value());
}

QString TeamThread::typingText(const TeamWho& who)
{
    if (!who.agent || !who.agent->mission) return QStringLiteral("working");
    return QStringLiteral("working on ") + who.title;
}

QString TeamThread::introText(const TeamWho& who)
{
    if (!who.agent) return {};
    return who.agent->mission ? who.agent->mission->brief : who.agent->summary;
}

TeamThread::Scroll TeamThread::scrollFor(const Watched& before, const Watched& now)
{
    // The inset is compared first, so a change of it together with a new line still jumps instead
    // of animating.
    if (now.inset != before.inset) return Scroll::atOnceTwice;
    if (now.lastLine != before.lastLine || now.statuses != before.statuses || now.queued != before.queued)
        return Scroll::animated;
    return Scroll::none;
}
