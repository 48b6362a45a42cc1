#include "teamchat/list/Summaries.h"

#include "app/Dates.h"
#include "agents/AgentStore.h"
#include "agents/MissionState.h"
#include "agents/Run.h"
#include "app/ChatDates.h"
#include "app/Clock.h"
#include "app/Mirel.h"
#include "app/Palette.h"
#include "base/Time.h"
#include "teamchat/ChatFiles.h"
#include "teamchat/chats/Contacts.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatCaches.h"
#include "teamchat/thread/ThreadParts.h"
#include "teamchat/thread/Threads.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace {

using ListKey = TeamChatCaches::ListKey;

// A row's preview, sender and date come from its chat's newest line that says
// something: a reply no longer working, else the user's message. A row reads
// its chat's runs newest first, never its whole thread, and reads a run's
// files only for the line it previews. `seen` once that line is found.
struct Newest {
    bool seen = false;
    void reply(TeamChatSummary& row, const Run& run, const std::optional<QString>& sender, bool hideNotes)
    {
        seen = true;
        row.fromYou = false;
        row.from = sender;
        if (hideNotes && row.from == QLatin1String("Meeting notes")) row.from.reset();
        if (run.status == QLatin1String("done"))
            row.preview = TeamChatCaches::shared().preview(run);
        else
            row.preview = ThreadParts::failure(run).value_or(QStringLiteral("Something went wrong"));
        row.date = run.date();
    }
    void mine(TeamChatSummary& row, const Run& run)
    {
        seen = true;
        row.fromYou = true;
        row.from.reset();
        row.preview = ChatFiles::plain(ThreadParts::splitQuote(run.question).rest);
        row.date = run.date();
    }
};

bool isWorking(const Run& run)
{
    return run.status == QLatin1String("working");
}

// A reply counts as unread once finished and not yet seen.
bool unread(const Run& run)
{
    return run.status == QLatin1String("done") && !run.seen;
}

// Preview, sender, date and unread count from a chat's lines.
void fillFromLines(TeamChatSummary& row, const QList<TeamLine>& lines, bool hideNotes)
{
    Newest newest;
    for (auto it = lines.crbegin(); it != lines.crend() && !newest.seen; ++it) {
        const TeamLine& line = *it;
        if (line.kind == TeamLine::Kind::theirs && !isWorking(line.run)) newest.reply(row, line.run, line.sender, hideNotes);
        else if (line.kind == TeamLine::Kind::mine) newest.mine(row, line.run);
    }
    int count = 0;
    for (const TeamLine& line : lines)
        if (line.kind == TeamLine::Kind::theirs && unread(line.run)) ++count;
    row.unread = count;
}

// A mission's chat holds its own reports (pulls without a `satellite` file) as
// replies and every other run as the user's message and its reply, in run order.
void fillMission(TeamChatSummary& row, const Agent& agent, const AgentStore& store)
{
    const std::optional<Mission>& mission = agent.mission;
    const QString seat = Contacts::seatName(mission);
    const bool team = mission && mission->satellites && !mission->satellites->isEmpty();
    auto ownReport = [](const Run& run) { return !TeamChatCaches::shared().satellite(run); };
    Newest newest;
    int count = 0;
    // Newest first; const, as a loop over the temporary would copy every run.
    const QList<Run> runs = store.runs().value(agent.name);
    for (const Run& run : runs) {
        if (run.isReport()) {
            const bool counts = unread(run);
            if ((newest.seen || isWorking(run)) && !counts) continue;
            if (!ownReport(run)) continue;
            if (counts) ++count;
            if (!newest.seen && !isWorking(run)) newest.reply(row, run, seat, false);
            continue;
        }
        if (unread(run)) ++count;
        if (newest.seen) continue;
        if (isWorking(run)) {
            newest.mine(row, run);
            continue;
        }
        const auto to = team ? ChatFiles::file(run.dir(), QStringLiteral("to")) : std::nullopt;
        newest.reply(row, run, to ? *to : seat, false);
    }
    row.unread = count;
}

// The assistant's chat: its conversations in order, a brief as a reply alone,
// every other turn as the user's message and the assistant's reply.
void fillMirel(TeamChatSummary& row, const AgentStore& store)
{
    const QList<Conversation> conversations = DirectChats::mirelConversations(store);
    Newest newest;
    int count = 0;
    for (auto c = conversations.crbegin(); c != conversations.crend(); ++c) {
        for (auto run = c->turns.crbegin(); run != c->turns.crend(); ++run) {
            if (unread(*run)) ++count;
            if (newest.seen) continue;
            const bool brief = run->kind == QLatin1String("brief");
            if (!isWorking(*run)) newest.reply(row, *run, brief ? std::optional<QString>(QStringLiteral("Brief")) : std::nullopt, true);
            else if (!brief) newest.mine(row, *run);
        }
    }
    row.unread = count;
}

// A meeting: its notes first, then the user's messages and the assistant's replies.
void fillMeeting(TeamChatSummary& row, const Conversation& meeting)
{
    Newest newest;
    int count = 0;
    for (qsizetype i = meeting.turns.size() - 1; i >= 0; --i) {
        const Run& run = meeting.turns[i];
        if (unread(run)) ++count;
        if (newest.seen) continue;
        const QString sender = i == 0 ? QStringLiteral("Meeting notes") : Mirel::name();
        if (!isWorking(run)) newest.reply(row, run, sender, true);
        else if (i > 0) newest.mine(row, run);
    }
    row.unread = count;
}

void mark(TeamChatSummary& row, const TeamChatState& state)
{
    const QString key = row.id.key();
    row.pinned = state.look().pins().contains(key);
    row.muted = state.look().muted().contains(key);
    row.archived = state.look().archivedChats().contains(key);
}

QList<TeamChatSummary> buildSummaries(const AgentStore& store, const TeamChatState& state)
{
    QList<TeamChatSummary> rows;
    if (store.views().chatAgent()) {
        TeamChatSummary row;
        row.id = ChatID::mirel();
        row.title = Mirel::name();
        row.avatar = TeamAvatar::mirel();
        fillMirel(row, store);
        const QList<Run> runs = store.runs().value(QStringLiteral("chat"));
        for (const Run& run : runs) {
            const bool chatRun = !run.kind || (*run.kind != QLatin1String("board") && *run.kind != QLatin1String("dm"));
            if (chatRun && run.status == QLatin1String("working")) row.working = true;
        }
        mark(row, state);
        rows << row;
    }
    for (const Agent& agent : Contacts::missions(store)) {
        if (QFileInfo::exists(agent.dir + QStringLiteral("/archived"))) continue;
        TeamChatSummary row;
        row.id = ChatID::mission(agent.name);
        row.title = agent.title();
        row.avatar = ThreadParts::avatar(agent);
        fillMission(row, agent, store);
        row.working = store.views().working(agent);
        row.paused = MissionState::away(agent).has_value();
        mark(row, state);
        rows << row;
    }
    for (const DirectChat& chat : DirectChats::directChats(store)) {
        TeamChatSummary row;
        row.id = ChatID::dm(chat.id);
        row.title = chat.title();
        row.avatar = chat.avatar();
        fillFromLines(row, Threads::thread(row.id, store), false);
        row.working = chat.working();
        mark(row, state);
        rows << row;
    }
    for (const Conversation& meeting : DirectChats::meetings(store)) {
        TeamChatSummary row;
        row.id = ChatID::meeting(meeting.id);
        row.title = ThreadParts::meetingTitle(meeting);
        row.avatar = TeamAvatar::symbol(QStringLiteral("person.3.fill"), Palette::lead());
        fillMeeting(row, meeting);
        row.working = meeting.working();
        mark(row, state);
        rows << row;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const TeamChatSummary& a, const TeamChatSummary& b) {
        if (a.pinned != b.pinned) return a.pinned;
        if (!a.date || !b.date) return a.date.has_value() && !b.date.has_value();
        return *a.date > *b.date;
    });
    return rows;
}

}  // namespace

QList<TeamChatSummary> Summaries::summaries(const AgentStore& store)
{
    return summaries(store, TeamChat::state());
}

QList<TeamChatSummary> Summaries::summaries(const AgentStore& store, const TeamChatState& state)
{
    ListKey key{store.runs(), store.allMissions(), store.archived(), {}, Mirel::name(),
                state.look().pins(), state.look().muted(), state.look().archivedChats()};
    // The away markers as last read while their stamps stay: the list is asked for at
    // every change of the state, and reading a hundred markers each time shows.
    key.away.reserve(key.missions.size());
    for (const Agent& agent : key.missions) key.away << RunFiles::settledWord(agent.dir + QStringLiteral("/done"));
    std::optional<TeamChatCaches::List>& cache = TeamChatCaches::shared().list;
    if (cache && cache->key == key) return cache->rows;
    QList<TeamChatSummary> rows = buildSummaries(store, state);
    cache = TeamChatCaches::List{std::move(key), rows};
    // The runs changed: what their folders say is read ahead, off the main thread,
    // for the next list and the threads a user opens.
    TeamChatCaches::shared().warm(store);
    return rows;
}

int Summaries::badgeCount(const AgentStore& store)
{
    int total = 0;
    for (const TeamChatSummary& row : summaries(store))
        if (!row.muted && !row.archived) total += row.unread;
    return total;
}

QString Summaries::listTime(const QDateTime& date)
{
    const QDateTime now = Time::now();
    if (date.date() == now.date()) return Clock::time(date);
    const auto days = ChatDates::wholeDays(date, now);
    const QLocale locale;
    if (days && *days <= 6) return locale.dayName(date.date().dayOfWeek(), QLocale::ShortFormat);
    return Dates::day(date.date(), {.year = false, .abbreviated = true});
}
