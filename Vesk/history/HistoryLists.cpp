/*
 * Works out the session lists from the inputs in m_in: the grouped main list, the contents of one
 * folder, and the turns that match a find text. shown first drops pinned and filed sessions and
 * applies the search and filter; groups then sorts and divides what is left. Settings are resolved
 * by sort and group, so the rest deals with a few known values. The lists are built anew on each
 * call, and nothing is cached.
 */
#include "history/HistoryLists.h"

#include "base/Time.h"
#include "history/HistoryText.h"

#include <QLocale>
#include <algorithm>

namespace {

void byRecency(QList<HistorySession>& list)
{
    // A session without a date counts as infinitely old.
    std::stable_sort(list.begin(), list.end(), [](const HistorySession& a, const HistorySession& b) {
        const auto da = a.date(), db = b.date();
        // With b undated, a goes first only if it has a date. Two undated sessions thus count as
        // equal and keep their order, as a strict ordering requires.
        if (!db) return bool(da);
        return da && *da > *db;
    });
}

void byName(QList<HistorySession>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const HistorySession& a, const HistorySession& b) {
        return HistoryText::compareNames(a.shownTitle(), b.shownTitle()) < 0;
    });
}

}  // namespace

bool HistoryLists::inAFolder(const HistorySession& session) const
{
    const auto it = m_in.inFolder.constFind(session.id);
    if (it == m_in.inFolder.cend()) return false;
    // The folder must still exist: a session whose entry names a folder that is gone counts as
    // unfiled and shows in the main list.
    return std::any_of(m_in.folders.begin(), m_in.folders.end(), [&](const HistoryFolder& f) { return f.id == it.value(); });
}

bool HistoryLists::passesSearch(const HistorySession& session) const
{
    if (m_in.search.isEmpty()) return true;
    return HistoryText::contains(session.shownTitle(), m_in.search) || HistoryText::contains(session.first, m_in.search);
}

bool HistoryLists::passesFilter(const HistorySession& session) const
{
    const bool archived = session.archived.value_or(false);
    // A status other than these two lets both kinds through. A session without the archived mark
    // counts as active, and one without the app mark counts as in the app.
    if (m_in.status == QLatin1String("active") && archived) return false;
    if (m_in.status == QLatin1String("archived") && !archived) return false;
    if (m_in.notInApp) return true;
    return session.inApp.value_or(true);
}

bool HistoryLists::filtered() const
{
    // The unfiltered view is active sessions with notInApp off; anything else counts as filtered.
    return m_in.status != QLatin1String("active") || m_in.notInApp;
}

QString HistoryLists::sort() const
{
    // "app" defers to the app's own setting, or to recency where it has none. Unknown values end
    // as recency too.
    const QString value = m_in.sortBy == QLatin1String("app") ? m_in.appSort.value_or(QStringLiteral("recency")) : m_in.sortBy;
    return value == QLatin1String("alpha") ? QStringLiteral("alpha") : QStringLiteral("recency");
}

QString HistoryLists::group() const
{
    const QString value = m_in.groupBy == QLatin1String("app") ? m_in.appGroup.value_or(QStringLiteral("date")) : m_in.groupBy;
    if (value == QLatin1String("date") || value == QLatin1String("project") || value == QLatin1String("none")) return value;
    // "custom" becomes one ungrouped list, while an unknown value falls back to dates.
    if (value == QLatin1String("custom")) return QStringLiteral("none");
    return QStringLiteral("date");
}

QList<HistorySession> HistoryLists::shown() const
{
    QList<HistorySession> out;
    for (const HistorySession& s : m_in.sessions) {
        if (m_in.pinnedSessions.contains(s.id) || inAFolder(s)) continue;
        // This check is made for the main list alone; sessions(folder) does not look at headless.
        if (!m_in.showRuns && s.headless.value_or(false)) continue;
        if (passesSearch(s) && passesFilter(s)) out.append(s);
    }
    return out;
}

QList<HistorySection> HistoryLists::groups() const
{
    QList<HistorySession> recency = shown();
    byRecency(recency);
    // Two orders are needed: recency decides the order of the sections, display the order inside
    // them. With C and B from today and A from yesterday, sorting by name gives Today (B, C), then
    // Yesterday (A), though A is first by name.
    QList<HistorySession> display = recency;
    if (sort() == QLatin1String("alpha")) byName(display);
    const QString grouping = group();
    if (grouping == QLatin1String("none"))
        return {{QString::number(display.size()) + QStringLiteral(" sessions"), display}};

    const bool project = grouping == QLatin1String("project");
    auto key = [&](const HistorySession& s) { return project ? s.folder() : bucket(s.date()); };
    QList<HistorySection> sections;
    QHash<QString, qsizetype> at;
    for (const HistorySession& s : recency) {
        const QString k = key(s);
        if (at.contains(k)) continue;
        // Holds the section's index, taken before the append, so the first section gets 0.
        at.insert(k, sections.size());
        sections.append({k, {}});
    }
    for (const HistorySession& s : display) sections[at.value(key(s))].sessions.append(s);
    return sections;
}

QList<HistorySession> HistoryLists::sessions(const HistoryFolder& folder) const
{
    QList<HistorySession> out;
    for (const HistorySession& s : m_in.sessions) {
        const auto in = m_in.inFolder.constFind(s.id);
        if (in == m_in.inFolder.cend() || in.value() != folder.id) continue;
        if (m_in.pinnedSessions.contains(s.id)) continue;
        if (passesSearch(s) && passesFilter(s)) out.append(s);
    }
    // Both sorts are stable, so sessions with equal names stay newest first after the second one.
    byRecency(out);
    if (sort() == QLatin1String("alpha")) byName(out);
    return out;
}

QString HistoryLists::bucket(const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid()) return QStringLiteral("Older");
    // Whole local calendar days are compared, not hours: at 00:10, a session from 23:50 is already
    // "Yesterday".
    const QDate today = Time::now().toLocalTime().date();
    const QDate day = date->toLocalTime().date();
    if (day == today) return QStringLiteral("Today");
    if (day == today.addDays(-1)) return QStringLiteral("Yesterday");
    const qint64 days = day.daysTo(today);
    // 2 to 6 days back lands here, 7 to 29 in the next group, and from 30 on the month is named.
    if (days <= 6) return QStringLiteral("Previous 7 days");
    if (days <= 29) return QStringLiteral("Previous 30 days");
    // The month as it stands alone ("March", not a genitive form), then the year.
    const QLocale locale;
    return locale.standaloneMonthName(day.month()) + QLatin1Char(' ') + locale.toString(day, QStringLiteral("yyyy"));
}

QList<HistoryTurn> HistoryLists::matches() const
{
    QList<HistoryTurn> out;
    // An empty find text matches no turn, whereas an empty search in passesSearch lets every
    // session through.
    if (m_in.find.isEmpty()) return out;
    for (const HistoryTurn& t : m_in.turns) {
        bool hit = HistoryText::contains(t.prompt, m_in.find) || HistoryText::contains(t.answer, m_in.find);
        // The further texts are tried only if prompt and answer both miss; a turn is added once,
        // however many of its texts match.
        if (!hit && t.also)
            hit = std::any_of(t.also->begin(), t.also->end(), [&](const QString& a) { return HistoryText::contains(a, m_in.find); });
        if (hit) out.append(t);
    }
    return out;
}
