/*
 * Writes the prompt texts that tell an agent run its identity, its knowledge and what it missed in
 * a group. dmContext() is the entry for a new conversation: it takes personContext() for a known
 * person, or else missionContext(), with memberContext() in front when the contact is one member
 * of a mission's team. groupNews() stands apart and is built from the runs of one group chat. The
 * functions only read from the store, the people and the run folders, and several of them count on
 * run lists that come newest first.
 */
#include "teamchat/sending/Contexts.h"

#include "app/Dates.h"
#include "agents/AgentStore.h"
#include "agents/MissionState.h"
#include "agents/People.h"
#include "agents/SourcesLabel.h"
#include "app/Clock.h"
#include "base/Text.h"
#include "teamchat/ChatFiles.h"
#include "teamchat/chats/Contacts.h"
#include "teamchat/chats/DirectChats.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// An empty result means the group holds nobody but the contact. dmContext() takes that as the sign
// of a direct message, so this text must stay empty in that case and non-empty in any other.
QString groupFrame(const TeamContact& contact, const QList<TeamContact>& group)
{
    QStringList others;
    for (const TeamContact& m : group)
        if (m.id != contact.id) others << m.name;
    if (others.isEmpty()) return {};
    return QStringLiteral("This is a group chat between the user, you (") + contact.name + QStringLiteral(") and ")
           + others.join(QStringLiteral(", ")) + QStringLiteral(". ")
           + QStringLiteral("Each member answers the user on its own, so speak only for yourself, as ") + contact.name
           + QStringLiteral(", briefly, like a chat. ")
           + QStringLiteral("When you're told what the others said, you can build on it; don't repeat it.\n\n");
}

// Abbreviated date and short time in the user's language and clock style.
QString when(const QDateTime& date)
{
    return Dates::day(date.date(), {.abbreviated = true}) + QStringLiteral(", ") + Clock::time(date);
}

}  // namespace

QString Contexts::dmContext(const TeamContact& contact, const AgentStore& store, const QList<TeamContact>& group)
{
    const QString frame = groupFrame(contact, group);
    const bool direct = frame.isEmpty();
    if (contact.id.startsWith(QLatin1String("person:"))) {
        // mid(7) strips the seven characters of "person:". If no person has that id, control goes
        // on to the mission lookup below.
        if (const auto person = People::shared().person(contact.id.mid(7))) {
            const QString opening = direct ? QStringLiteral("This is a direct message between the user and you, ") + person->name
                                                 + QStringLiteral(". Answer as ") + person->name
                                                 + QStringLiteral(", in the first person, briefly, like a chat.\n\n")
                                           : frame;
            return opening + personContext(*person);
        }
    }
    const auto missionName = contact.mission();
    // Without a mission name or a matching agent, just the group frame comes back, which is empty
    // in a direct chat.
    const auto agent = missionName ? store.views().agentNamed(*missionName) : std::nullopt;
    if (agent) {
        const QString title = agent->title();
        const auto member = contact.member();
        // Names the speaker in three steps: the team member if the contact is one, then "the Lead
        // of" the mission if it has satellites, else the mission's seat name followed by "the
        // agent of" and its title.
        QString seat;
        if (member) seat = *member;
        else if (agent->mission && agent->mission->hasSatellites()) seat = QStringLiteral("the Lead of ") + title;
        else seat = Contacts::seatName(agent->mission) + QStringLiteral(", the agent of ") + title;
        QString text;
        // A group frame already says how to answer, so there only the seat is added. The direct
        // form names the role to answer as, without the "Lead of" or "agent of" wording.
        if (direct) {
            text = QStringLiteral("This is a direct message between the user and ") + seat
                   + QStringLiteral(", outside the mission's own chat. ") + QStringLiteral("Answer as ")
                   + (member ? *member : Contacts::seatName(agent->mission))
                   + QStringLiteral(", in the first person, briefly, like a chat.\n\n");
        } else {
            text = frame + QStringLiteral("You are ") + seat + QStringLiteral(".\n\n");
        }
        // The member's own part comes before the mission's record, with a rule between them so the
        // two texts stay apart.
        if (member) text += memberContext(*member, *agent, store) + QStringLiteral("\n\n---\n\n");
        return text + missionContext(*agent, store);
    }
    return frame;
}

QString Contexts::personContext(const Person& person)
{
    QString text = QStringLiteral("You are ") + person.name;
    if (!person.role.isEmpty()) text += QStringLiteral(", ") + person.role;
    text += QStringLiteral(", one of the user's agents in Quindle, not on a mission yet.");
    if (!person.about.isEmpty()) text += QStringLiteral("\n\nAbout you: ") + person.about;
    // Compared with a default-constructed Sources, so a person with nothing set gets no "What you
    // read" line.
    if (person.sources != Mission::Sources()) text += QStringLiteral("\n\nWhat you read: ") + SourcesLabel::of(person.sources);
    if (!person.instructions.isEmpty()) text += QStringLiteral("\n\nHow you work: ") + person.instructions;
    return text;
}

QString Contexts::memberContext(const QString& seat, const Agent& mission, const AgentStore& store)
{
    // Stays empty when the mission has no satellite of this name; the text then says "its own
    // sources".
    std::optional<Mission::Satellite> satellite;
    if (mission.mission && mission.mission->satellites)
        for (const Mission::Satellite& s : *mission.mission->satellites)
            if (s.name == seat) {
                satellite = s;
                break;
            }
    std::optional<Run> latest;
    std::optional<QString> result;
    for (const Run& run : store.missionState().pulls(mission)) {
        // A pull belongs to the member whose name stands in the run folder's "satellite" file.
        // Runs of other members, and runs that are not done, are passed over.
        if (ChatFiles::file(run.dir(), QStringLiteral("satellite")) != seat || run.status != QLatin1String("done")) continue;
        // The result is assigned inside the test, so a done run without one is skipped and the
        // search goes on. latest is set only together with a result, which is why *result can be
        // read further down. The first hit wins, so calling it the latest rests on the order of
        // pulls().
        if ((result = run.result())) {
            latest = run;
            break;
        }
    }
    QString text = QStringLiteral("The user is talking to ") + seat + QStringLiteral(", the agent on this team that reads ")
                   + (satellite ? SourcesLabel::of(satellite->sources) : QStringLiteral("its own sources")) + QStringLiteral(".")
                   + QStringLiteral(" Answer as ") + seat
                   + QStringLiteral(", in the first person, from its latest pull and its sources; look again with your tools "
                                    "if the user asks for something new.")
                   + QStringLiteral("\n\n");
    if (latest) text += seat + QStringLiteral("'s latest pull (") + latest->id + QStringLiteral("):\n\n") + *result;
    else text += seat + QStringLiteral(" has no pull yet.");
    return text;
}

QString Contexts::missionContext(const Agent& agent, const AgentStore& store)
{
    const QList<Run> all = DirectChats::reports(store, agent);
    QList<Run> done;
    qint64 failed = 0;
    // A run with another status, such as one still working, counts towards the total but in
    // neither group. Ten runs with seven done, one error, one died and one working read "10 runs",
    // "7 reported", "2 failed".
    for (const Run& run : all) {
        if (run.status == QLatin1String("done")) done << run;
        else if (run.status == QLatin1String("error") || run.status == QLatin1String("died")) ++failed;
    }
    QString text = QStringLiteral("You're chatting with the user about the mission \"") + agent.title()
                   + QStringLiteral("\" in Team chat.");
    // The list is taken as newest first, so its last entry is the oldest run and gives the "since"
    // date.
    const auto since = all.isEmpty() ? std::nullopt : all.last().date();
    if (since) {
        text += QStringLiteral(" Its whole record: ") + QString::number(all.size()) + QStringLiteral(" run")
                + (all.size() == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" since ") + when(*since)
                + QStringLiteral(", ") + QString::number(done.size()) + QStringLiteral(" reported, ") + QString::number(failed)
                + QStringLiteral(" failed.");
    } else {
        text += QStringLiteral(" It hasn't run yet.");
    }
    const MissionState::Worth worth = store.missionState().worth(agent);
    text += QStringLiteral(" The user rated ") + QString::number(worth.useful) + QStringLiteral(" useful (👍) and ")
            + QString::number(worth.notUseful)
            + QStringLiteral(" not useful (👎). A rating is saved with its report and counted in the app's stats; nothing "
                             "else reads it yet.");
    if (agent.mission && agent.mission->hasSatellites()) {
        QStringList team;
        for (const Mission::Satellite& s : *agent.mission->satellites)
            team << s.name + QStringLiteral(" (reads ") + SourcesLabel::of(s.sources) + QStringLiteral(")");
        text += QStringLiteral(" The team: you, the lead, who reports to the user, and ") + team.join(QStringLiteral(", "))
                + QStringLiteral(".");
    }

    // Bounds the length of the prompt: of 55 runs, 40 get a line, while the totals above still
    // count 55. The text "(the latest 40)" spells the number out, so both must change together.
    constexpr qsizetype listed = 40;
    QStringList lines;
    for (qsizetype i = 0; i < std::min(all.size(), listed); ++i) {
        const Run& run = all[i];
        const auto date = run.date();
        const auto rating = run.rating();
        QString mark;
        if (rating == QLatin1String("useful")) mark = QStringLiteral(" 👍");
        else if (rating == QLatin1String("not")) mark = QStringLiteral(" 👎");
        // A finished run is summed up by its result, flattened by ChatFiles::plain(). Any other
        // run shows its status word there.
        const QString what = run.status == QLatin1String("done") ? ChatFiles::plain(run.result().value_or(QString())) : run.status;
        lines << QStringLiteral("- ") + (date ? when(*date) : run.id) + mark + QStringLiteral(": ") + what;
    }
    text += QStringLiteral("\n\nEvery run, newest first") + (all.size() > listed ? QStringLiteral(" (the latest 40)") : QString())
            + QStringLiteral(":\n") + lines.join(QLatin1Char('\n'));

    QStringList entries;
    // Picks the three newest finished runs first and then drops those without a result, so fewer
    // than three may appear; an older report does not move up to fill the gap.
    for (const Run& run : done.mid(0, 3)) {
        const auto result = run.result();
        if (!result) continue;
        const QString kind = run.kind ? Text::capitalizeWords(*run.kind) : QStringLiteral("Pull");
        entries << kind + QStringLiteral(" of ") + run.id + QStringLiteral(":\n\n") + *result;
    }
    text += QStringLiteral("\n\nThe latest reports in full, newest first:\n\n")
            + (entries.isEmpty() ? QStringLiteral("(none yet)") : entries.join(QStringLiteral("\n\n---\n\n")));
    return text;
}

// Collects what the member at this index has not yet heard: user messages and replies of others
// since its last answer. Returns nothing when the index is out of range or there is no news, so
// the caller can leave the section out. The round argument is the one now being answered.
std::optional<QString> Contexts::groupNews(const DirectChat& chat, qsizetype member, const QString& round)
{
    if (member < 0 || member >= chat.convs.size()) return std::nullopt;
    const QList<Run>& own = chat.convs[member].turns;
    // Runs are recognised by folder here and in the speaker table, since the folder path includes
    // the agent while the id does not.
    QSet<QString> ownDirs;
    for (const Run& run : own) ownDirs.insert(run.dir());
    const std::optional<Run> lastRun = own.isEmpty() ? std::nullopt : std::optional<Run>(own.last());

    QHash<QString, QString> speaker;
    // Conversations and members are parallel lists; the double bound covers one being shorter than
    // the other.
    for (qsizetype i = 0; i < chat.convs.size() && i < chat.members.size(); ++i)
        for (const Run& run : chat.convs[i].turns) speaker.insert(run.dir(), chat.members[i].name);

    const QList<QList<Run>> rounds = DirectChats::rounds(chat);
    // The loop runs to the end without a break, so the last round in which the member spoke wins.
    // -1 means it has not spoken yet.
    qsizetype lastRound = -1;
    for (qsizetype i = 0; i < rounds.size(); ++i)
        for (const Run& run : rounds[i])
            if (ownDirs.contains(run.dir())) lastRound = i;

    QStringList lines;
    // Begins at the member's last round, not after it, because others may have answered later in
    // that same round. A value of -1 is raised to 0, which gives a newcomer the whole chat. If Ann
    // last spoke in round 0 of three, she gets later replies from round 0, the user's message and
    // replies of round 1, and replies so far in round 2, the current one.
    for (qsizetype i = std::max<qsizetype>(lastRound, 0); i < rounds.size(); ++i) {
        const QList<Run>& r = rounds[i];
        if (r.isEmpty()) continue;
        const bool mine = i == lastRound;
        // The user's message is left out for the current round, where it is the question being
        // asked, and for the member's last round, which it has already answered.
        if (ChatFiles::file(r.first().dir(), QStringLiteral("round")) != round && !mine)
            lines << QStringLiteral("The user: ") + r.first().question;
        for (const Run& run : r) {
            if (ownDirs.contains(run.dir()) || run.status != QLatin1String("done")) continue;
            if (QFileInfo::exists(run.file(QStringLiteral("pass")))) continue;
            // Within the member's last round, only runs with a greater id than its own are news.
            // Ids are compared as text, so this relies on them sorting by time.
            if (mine && lastRun && run.id <= lastRun->id) continue;
            const QString name = speaker.value(run.dir(), QStringLiteral("Someone"));
            // A "cut" file takes precedence over the result: its text is quoted with a "(cut off)"
            // mark, and an empty one leaves the reply out altogether.
            if (const auto cut = RunFiles::text(run.file(QStringLiteral("cut")))) {
                if (cut->isEmpty()) continue;
                lines << name + QStringLiteral(" (cut off): ") + *cut + QStringLiteral("...");
            } else if (const auto result = run.result()) {
                lines << name + QStringLiteral(": ") + *result;
            }
        }
    }
    if (lines.isEmpty()) return std::nullopt;
    return (lastRound < 0 ? QStringLiteral("The group chat so far:") : QStringLiteral("In this group chat, since your last answer:"))
           + QStringLiteral("\n\n") + lines.join(QStringLiteral("\n\n"));
}
