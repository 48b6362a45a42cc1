/*
 * Moves mission folders between the agent folders and the trash folder, and lists what lies there.
 * Trashing and restoring both go through move(), which settles on a free name, moves the folder,
 * stamps it with the time, re-reads the store and then announces the change. The stamp is a small
 * file inside the moved folder, and shelved() reads it back to sort the list. Deleting for good
 * hands the folder to the given callback instead.
 */
#include "agents/RecentlyDeleted.h"

#include "agents/AgentFolders.h"
#include "agents/MarkerTime.h"
#include "agents/Mission.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Log.h"
#include "base/Time.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

RecentlyDeleted::RecentlyDeleted(QString home, std::function<void()> refresh, Operations::SendToTrash sendToTrash, QObject* parent)
    : QObject(parent), m_home(std::move(home)), m_refresh(std::move(refresh)), m_sendToTrash(std::move(sendToTrash))
{
}

void RecentlyDeleted::refresh() const
{
    // Calling an empty std::function would throw, so an object made without a callback just skips
    // this.
    if (m_refresh) m_refresh();
}

void RecentlyDeleted::trash(const Agent& agent)
{
    QFile::remove(agent.dir + QStringLiteral("/archived"));
    // Always the data folder's copy: a built-in agent's folder is not ours to move.
    move(agent.name, m_home, trashDir());
}

std::optional<QString> RecentlyDeleted::move(const QString& name, const QString& from, const QString& to)
{
    Files::makeFolder(to);
    const auto source = AgentFolders::entry(from, name);
    auto target = AgentFolders::entry(to, name);
    if (!source || !target) {
        Log::line(QStringLiteral("mission: couldn't move ") + name + QStringLiteral(": ") + qt_error_string(EINVAL));
        return std::nullopt;
    }
    if (AgentFolders::present(*target)) {
        // With "mission-a" taken at second 1700000000 the target becomes "mission-a-1700000000",
        // and a further clash in that second gives "mission-a-1700000000-2".
        const QString suffixed = *target + QLatin1Char('-') + QString::number(Time::now().toSecsSinceEpoch());
        target = suffixed;
        // Twice in one second: count on rather than fail.
        for (int n = 2; AgentFolders::present(*target); ++n) target = suffixed + QLatin1Char('-') + QString::number(n);
    }
    int error = 0;
    if (!AgentFolders::moveEntry(*source, *target, &error)) {
        Log::line(QStringLiteral("mission: couldn't move ") + name + QStringLiteral(": ") + qt_error_string(error));
        return std::nullopt;
    }
    // Written only once the move has succeeded, so a failed move leaves no stamp in the source
    // folder.
    Files::writeAtomic(*target + QStringLiteral("/shelved"), MarkerTime::text(Time::now()).toUtf8(), Files::Private);
    refresh();
    Q_EMIT changed();
    return target;
}

void RecentlyDeleted::restore(const QString& name, const QString& from)
{
    // move() would not stop at a taken name but bring the mission back under a suffixed one, hence
    // the check before it.
    const auto home = AgentFolders::entry(m_home, name);
    if (home && AgentFolders::present(*home)) {
        Log::line(QStringLiteral("mission: ") + name + QStringLiteral(" already exists; not restoring over it"));
        return;
    }
    // move() stamps whatever it moves, so the stamp has to go again here, under the path that
    // move() answered.
    if (const auto back = move(name, from, m_home)) QFile::remove(*back + QStringLiteral("/shelved"));
}

void RecentlyDeleted::deleteNow(const QString& name)
{
    if (const auto shelf = AgentFolders::entry(trashDir(), name); shelf && m_sendToTrash) m_sendToTrash(*shelf);
    // No refresh: nothing the store publishes lies in the trash folder.
    Q_EMIT changed();
}

QList<Shelved> RecentlyDeleted::shelved(const QString& folder)
{
    QList<Shelved> out;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        // The suffix that move() may add comes at the end, so renamed copies still pass this test.
        if (!name.startsWith(QStringLiteral("mission-"))) continue;
        const QString dir = folder + QLatin1Char('/') + name;
        const auto mission = Mission::read(dir + QStringLiteral("/mission.json"));
        std::optional<QDateTime> date;
        if (const auto stamp = Files::read(dir + QStringLiteral("/shelved")))
            date = MarkerTime::parse(QString::fromUtf8(*stamp));
        // A folder without a readable mission.json stays in the list, under its folder name, so
        // that it can still be restored or deleted.
        out.append(Shelved{name, mission ? mission->title : name,
                           mission && mission->icon ? *mission->icon : QStringLiteral("newspaper"),
                           mission && mission->kind ? *mission->kind : QStringLiteral("orbit"), date});
    }
    // Two entries without a date compare as equal both ways, and the stable sort then keeps them
    // in the name order of entryList.
    std::stable_sort(out.begin(), out.end(), [](const Shelved& a, const Shelved& b) {
        if (!b.date) return bool(a.date);
        return a.date && *a.date > *b.date;
    });
    return out;
}
