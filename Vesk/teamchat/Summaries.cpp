// The chat list: one row per chat with its preview, unread count and state,
// kept in a one-entry cache; the dock's badge; whether a chat is still busy.
#include "agents/AgentStore.h"
#include "app/Clock.h"
#include "app/Mirel.h"
#include "app/Palette.h"
#include "base/Time.h"
#include "app/ChatDates.h"
#include "teamchat/GroupTurns.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatModel.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace TeamChatModel {
void forgetThreads();  // Threads.cpp
}

namespace {

struct ListKey {
    RunTable runs;
    QList<Agent> missions;
    QList<Agent> archived;
    QList<bool> paused;
    QString mirel;
    QStringList pins;
    QSet<QString> muted;
    QSet<QString> hidden;
    bool operator==(const ListKey&) const = default;
};

struct ListCache {
    ListKey key;
    QList<TeamChatSummary> rows;
};

std::optional<ListCache>& listCache()
{
    static std::optional<ListCache> cache;
    return cache;
}

// Preview, sender, date and unread count from a chat's lines.
void fillFromLines(TeamChatSummary& row, const QList<TeamLine>& lines, bool hideNotes)
{
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const TeamLine& line = *it;
        if (line.kind == TeamLine::Kind::theirs && line.run.status != QLatin1String("working")) {
            row.fromYou = false;
            row.from = line.sender;
            if (hideNotes && row.from == QLatin1String("Meeting notes")) row.from.reset();
            if (line.run.status == QLatin1String("done"))
                row.preview = TeamChatModel::plain(line.run.result().value_or(QString()));
            else
                row.preview = TeamChatModel::failure(line.run).value_or(QStringLiteral("Something went wrong"));
            row.date = line.run.date();
            break;
        }
        if (line.kind == TeamLine::Kind::mine) {
            row.fromYou = true;
            row.from.reset();
            row.preview = TeamChatModel::plain(TeamChatModel::splitQuote(line.run.question).rest);
            row.date = line.run.date();
            break;
        }
    }
    int unread = 0;
    for (const TeamLine& line : lines)
        if (line.kind == TeamLine::Kind::theirs && line.run.status == QLatin1String("done") && !line.run.seen) ++unread;
    row.unread = unread;
}

void mark(TeamChatSummary& row, const TeamChatState& state)
{
    const QString key = row.id.key();
    row.pinned = state.pins().contains(key);
    row.muted = state.muted().contains(key);
    row.archived = state.archivedChats().contains(key);
}

QList<TeamChatSummary> buildSummaries(const AgentStore& store, const TeamChatState& state)
{
    QList<TeamChatSummary> rows;
    if (store.chatAgent()) {
        TeamChatSummary row;
        row.id = ChatID::mirel();
        row.title = Mirel::name();
        row.avatar = TeamAvatar::mirel();
        fillFromLines(row, TeamChatModel::thread(row.id, store), true);
        for (const Run& run : store.runs().value(QStringLiteral("chat"))) {
            const bool chatRun = !run.kind || (*run.kind != QLatin1String("board") && *run.kind != QLatin1String("dm"));
            if (chatRun && run.status == QLatin1String("working")) row.working = true;
        }
        mark(row, state);
        rows << row;
    }
    for (const Agent& agent : TeamChatModel::missions(store)) {
        if (QFileInfo::exists(agent.dir + QStringLiteral("/archived"))) continue;
        TeamChatSummary row;
        row.id = ChatID::mission(agent.name);
        row.title = agent.title();
        row.avatar = TeamChatModel::avatar(agent);
        fillFromLines(row, TeamChatModel::thread(row.id, store), false);
        row.working = store.working(agent);
        row.paused = AgentStore::away(agent).has_value();
        mark(row, state);
        rows << row;
    }
    for (const DirectChat& chat : TeamChatModel::directChats(store)) {
        TeamChatSummary row;
        row.id = ChatID::dm(chat.id);
        row.title = chat.title();
        row.avatar = chat.avatar();
        fillFromLines(row, TeamChatModel::thread(row.id, store), false);
        row.working = chat.working();
        mark(row, state);
        rows << row;
    }
    for (const Conversation& meeting : TeamChatModel::meetings(store)) {
        TeamChatSummary row;
        row.id = ChatID::meeting(meeting.id);
        row.title = TeamChatModel::meetingTitle(meeting);
        row.avatar = TeamAvatar::symbol(QStringLiteral("person.3.fill"), Palette::lead());
        fillFromLines(row, TeamChatModel::thread(row.id, store), true);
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

QList<TeamChatSummary> TeamChatModel::summaries(const AgentStore& store)
{
    return summaries(store, TeamChat::state());
}

QList<TeamChatSummary> TeamChatModel::summaries(const AgentStore& store, const TeamChatState& state)
{
    ListKey key{store.runs(), store.allMissions(), store.archived(), {}, Mirel::name(),
                state.pins(), state.muted(), state.archivedChats()};
    key.paused.reserve(key.missions.size());
    for (const Agent& agent : key.missions) key.paused << AgentStore::away(agent).has_value();
    auto& cache = listCache();
    if (cache && cache->key == key) return cache->rows;
    QList<TeamChatSummary> rows = buildSummaries(store, state);
    cache = ListCache{std::move(key), rows};
    return rows;
}

void TeamChatModel::forgetCaches()
{
    listCache().reset();
    forgetThreads();
}

int TeamChatModel::badgeCount(const AgentStore& store)
{
    int total = 0;
    for (const TeamChatSummary& row : summaries(store))
        if (!row.muted && !row.archived) total += row.unread;
    return total;
}

bool TeamChatModel::busy(const ChatID& chat, const AgentStore& store, const TeamChatState& state)
{
    if (chat.kind == ChatID::Kind::dm) {
        if (const auto direct = directChat(chat.value, store); direct && direct->working()) return true;
        if (GroupTurns::busy(chat.value)) return true;
    }
    if (chat.kind == ChatID::Kind::mirel && state.freshMirel()) return false;
    const QList<Run> replies = runs(thread(chat, store));
    const std::optional<Run> last = replies.isEmpty() ? std::nullopt : std::optional<Run>(replies.last());
    if (last && last->status == QLatin1String("working")) return true;
    const auto sent = state.sentAt().constFind(chat);
    if (sent == state.sentAt().cend()) return false;
    const qint64 ms = sent->msecsTo(Time::now());
    if (ms >= TeamChatState::sendWindowMs) return false;
    const std::optional<QDateTime> date = last ? last->date() : std::nullopt;
    // No run for the new message yet: the newest reply started before it was sent.
    return !date || *date < sent->addSecs(-1);
}

QString TeamChatModel::listTime(const QDateTime& date)
{
    const QDateTime now = Time::now();
    if (date.date() == now.date()) return Clock::time(date);
    const auto days = ChatDates::wholeDays(date, now);
    const QLocale locale;
    if (days && *days <= 6) return locale.dayName(date.date().dayOfWeek(), QLocale::ShortFormat);
    return ChatDates::dayAndMonth(date.date(), false, true, locale);
}

bool& TeamChatModel::renderAdvanced()
{
    static bool on = false;
    return on;
}
