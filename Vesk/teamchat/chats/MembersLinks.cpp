/*
 * Answers questions about a chat's people and its links. members() lists who takes part, taking
 * direct chats from DirectChats and a mission's from its lead and satellites; mentions() turns
 * that list into names to highlight and keeps them in the shared cache. mention() finds the
 * satellite a message addresses, dmCard() the sole partner in a direct chat, and linksIn() gathers
 * web links from the replies' texts.
 */
#include "teamchat/chats/MembersLinks.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "agents/SourcesLabel.h"
#include "app/Mirel.h"
#include "app/Palette.h"
#include "teamchat/chats/Contacts.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/TeamChatCaches.h"

#include <QRegularExpression>
#include <QSet>

namespace {

bool isPunctuation(QChar c)
{
    return c.isPunct();
}

}  // namespace

QList<MembersLinks::Member> MembersLinks::members(const ChatID& chat, const AgentStore& store)
{
    switch (chat.kind) {
    case ChatID::Kind::mirel: return {{Mirel::name(), TeamAvatar::mirel(), QStringLiteral("chief of staff")}};
    case ChatID::Kind::meeting: return {};
    case ChatID::Kind::dm: {
        QList<Member> out;
        if (const auto direct = DirectChats::directChat(chat.value, store))
            for (const TeamContact& c : direct->members) out.append({c.name, c.avatar, c.detail});
        return out;
    }
    case ChatID::Kind::mission: break;
    }
    const auto agent = store.views().agentNamed(chat.value);
    if (!agent || !agent->mission) return {};
    const Mission& mission = *agent->mission;
    const QStringList names = Contacts::satelliteNames(mission);
    // A mission with satellite names counts as a team, which changes the lead's description and
    // adds a placeholder lead when no person is found. Without a team, a missing lead is left out.
    const bool team = !names.isEmpty();
    const People& people = People::shared();
    QList<Member> out;
    const auto lead = mission.lead ? people.person(*mission.lead) : std::nullopt;
    if (lead) {
        out.append({lead->name, TeamAvatar::initialOf(lead->name, lead->tint()),
                    team ? QStringLiteral("reports to you over the team") : QStringLiteral("runs ") + mission.title});
    } else if (team) {
        out.append({QStringLiteral("Lead"), TeamAvatar::initial(QStringLiteral("L"), Palette::lead()),
                    QStringLiteral("reports to you over the team")});
    }
    if (mission.satellites) {
        for (const Mission::Satellite& s : *mission.satellites) {
            const auto person = s.person ? people.person(*s.person) : std::nullopt;
            // The satellite keeps its own name even when a person fills it; only the picture comes
            // from that person.
            const TeamAvatar avatar = person ? TeamAvatar::initialOf(person->name, person->tint())
                                             : TeamAvatar::initialOf(s.name, Palette::colorOfAgent(s.name, names));
            out.append({s.name, avatar, QStringLiteral("reads ") + SourcesLabel::of(s.sources)});
        }
    }
    return out;
}

Mentions::Names MembersLinks::mentions(const ChatID& chat, const AgentStore& store)
{
    // Asked at every redraw of every bubble, so kept once per chat; later
    // members are highlighted once the caches are emptied (at a restart).
    QHash<ChatID, Mentions::Names>& cache = TeamChatCaches::shared().mentions;
    const auto it = cache.constFind(chat);
    if (it != cache.cend()) return *it;
    Mentions::Names names;
    for (const Member& m : members(chat, store)) names.others << m.name;
    // The assistant is added for every kind of chat, so its name is highlighted in a meeting too,
    // where members() is empty.
    names.others << Mirel::name();
    names.me = Mentions::yours();
    cache.insert(chat, names);
    return names;
}

std::optional<QString> MembersLinks::mention(const QString& text, const Agent& mission)
{
    const QStringList names = mission.mission ? Contacts::satelliteNames(*mission.mission) : QStringList();
    if (names.isEmpty()) return std::nullopt;
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    for (const QString& word : text.split(space, Qt::SkipEmptyParts)) {
        if (!word.startsWith(QLatin1Char('@'))) continue;
        // For "@Ann," the at sign is dropped, the comma trimmed and the rest lowered to "ann",
        // which matches a satellite called "Ann". The mission's spelling is returned, not the
        // user's, and the first word that matches wins.
        QString bare = word.mid(1);
        qsizetype start = 0;
        qsizetype end = bare.size();
        while (start < end && isPunctuation(bare.at(start))) ++start;
        while (end > start && isPunctuation(bare.at(end - 1))) --end;
        bare = bare.mid(start, end - start).toLower();
        for (const QString& name : names)
            if (name.toLower() == bare) return name;
    }
    return std::nullopt;
}

std::optional<QString> MembersLinks::dmCard(const ChatID& chat, const AgentStore& store)
{
    if (chat.kind != ChatID::Kind::dm) return std::nullopt;
    const auto direct = DirectChats::directChat(chat.value, store);
    // A group has no single person to show, so only a chat with exactly one member yields an id.
    if (!direct || direct->members.size() != 1) return std::nullopt;
    return direct->members.first().id;
}

QList<MembersLinks::Link> MembersLinks::linksIn(const QList<Run>& replies)
{
    static const QRegularExpression url(QStringLiteral("https?://[^\\s)\\]>\"'`*]+"),
                                        QRegularExpression::UseUnicodePropertiesOption);
    if (!url.isValid()) return {};
    constexpr qsizetype limit = 200;
    QList<Link> out;
    QSet<QString> met;
    // Walking from the back puts the links of later replies first, and a repeated link keeps the
    // date of the last reply that holds it.
    for (auto run = replies.crbegin(); run != replies.crend(); ++run) {
        const auto text = run->result();
        if (!text) continue;
        for (auto it = url.globalMatch(*text); it.hasNext();) {
            QString found = it.next().captured(0);
            // Sentence marks stuck to an address are cut from both ends, so one ending in "page.;"
            // ends in "page". The pattern itself already stops before a closing bracket.
            const auto trimmable = [](QChar c) { return c == u'.' || c == u')' || c == u';' || c == u':'; };
            qsizetype start = 0;
            qsizetype end = found.size();
            while (start < end && trimmable(found.at(start))) ++start;
            while (end > start && trimmable(found.at(end - 1))) --end;
            found = found.mid(start, end - start);
            if (met.contains(found)) continue;
            // The text is recorded before it is parsed, so an address that turns out invalid is
            // not parsed again.
            met.insert(found);
            const QUrl link(found, QUrl::StrictMode);
            if (link.isValid() && !link.host().isEmpty()) out.append({link, run->date()});
        }
    }
    // The cut comes after the walk, so every reply with a result is scanned; what remains is the
    // first 200, from the latest replies.
    if (out.size() > limit) out.resize(limit);
    return out;
}
