#include "board/ChecklistModel.h"

#include "board/ChecklistReply.h"
#include "app/HistoryDate.h"

#include <algorithm>

ChecklistModel::Hold::Hold(ChecklistModel& board) : m_board(&board)
{
    ++board.m_holds;
}

ChecklistModel::Hold::~Hold()
{
    if (!m_board) return;
    --m_board->m_holds;
    m_board->release();
}

ChecklistModel::ChecklistModel(QObject* parent) : QObject(parent) {}

ChecklistModel::~ChecklistModel() = default;

void ChecklistModel::setSelection(const QSet<qint64>& ids)
{
    assign(m_selection, ids, Field::selection);
    setPicked(m_selection.size() == 1 ? std::optional<qint64>(*m_selection.cbegin()) : std::nullopt);
}

void ChecklistModel::setFilter(const std::optional<QString>& tag)
{
    assign(m_filter, tag, Field::filter);
}

QStringList ChecklistModel::scope() const
{
    if (m_mission) return {QStringLiteral("--mission"), *m_mission};
    return {QStringLiteral("--repo"), m_repo.value_or(QString())};
}

QString ChecklistModel::scopeKey() const
{
    if (m_mission) return QStringLiteral("mission:") + *m_mission;
    return QStringLiteral("repo:") + m_repo.value_or(QString());
}

QList<ChecklistItem> ChecklistModel::items() const
{
    if (!m_filter) return m_everything;
    QList<ChecklistItem> out;
    for (const ChecklistItem& c : m_everything)
        if (c.repo.value_or(QString()) == *m_filter) out.append(c);
    return out;
}

int ChecklistModel::count(const QString& list) const
{
    const QList<ChecklistItem> shown = items();
    return int(std::count_if(shown.begin(), shown.end(), [&](const ChecklistItem& c) { return c.list == list; }));
}

QList<ChecklistItem> ChecklistModel::ordered() const
{
    QList<ChecklistItem> out = items();
    auto place = [](const ChecklistItem& c) {
        const qsizetype at = ChecklistItem::order().indexOf(c.list);
        return at < 0 ? 9 : int(at);
    };
    std::stable_sort(out.begin(), out.end(), [&](const ChecklistItem& a, const ChecklistItem& b) {
        const int pa = place(a), pb = place(b);
        if (pa != pb) return pa < pb;
        if (a.started.has_value() != b.started.has_value()) return a.started.has_value();
        return a.id < b.id;
    });
    return out;
}

std::optional<ChecklistItem> ChecklistModel::item() const
{
    if (!m_picked) return std::nullopt;
    for (const ChecklistItem& c : items())
        if (c.id == *m_picked) return c;
    return std::nullopt;
}

std::optional<QDateTime> ChecklistModel::date(const std::optional<QString>& stamp)
{
    if (!stamp) return std::nullopt;
    return HistoryDate::whole(*stamp);
}

QString ChecklistModel::mins(const std::optional<qint64>& minutes)
{
    if (!minutes) return QStringLiteral("?");
    const qint64 m = *minutes;
    if (m < 60) return QString::number(m) + QLatin1Char('m');
    QString out = QString::number(m / 60) + QLatin1Char('h');
    if (m % 60 != 0) out += QString::asprintf("%02dm", int(m % 60));
    return out;
}

std::optional<qint64> ChecklistModel::took(const ChecklistItem& item)
{
    // A started stamp that does not read gives no start: accepted is not tried then.
    const auto start = item.started ? date(item.started) : date(item.accepted);
    const auto end = date(item.finished);
    if (!start || !end) return std::nullopt;
    return start->secsTo(*end) / 60;
}

void ChecklistModel::apply(const QByteArray& out)
{
    const ChecklistReply reply = ChecklistReply::read(out);
    // One field at a time, in the reply's order.
    assign(m_name, reply.name, Field::name);
    assign(m_workspace, reply.workspace, Field::workspace);
    assign(m_repoTag, reply.repoTag, Field::repoTag);
    assign(m_repos, reply.repos, Field::repos);
    if (!m_filterSet) {
        m_filterSet = true;
        if (!m_showAll && m_repoTag) setFilter(m_repoTag);
    }
    if (reply.items) assign(m_everything, *reply.items, Field::everything);
}

void ChecklistModel::deliver(std::function<void()> fn)
{
    m_waiting.append(std::move(fn));
    release();
}

void ChecklistModel::release()
{
    // Answers run in the order they came, each after the alerts of the one before.
    while (m_holds == 0 && !m_waiting.isEmpty()) {
        const auto fn = m_waiting.takeFirst();
        fn();
    }
}
