#include "history/HistoryModel.h"

#include "base/Owner.h"
#include "app/Flavor.h"
#include "history/HistoryFiles.h"
#include "history/HistorySettings.h"
#include "platform/Defaults.h"

namespace {

QSet<QString> setOf(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }

}  // namespace

HistoryModel& HistoryModel::shared()
{
    return Owner::current().get<HistoryModel>([] { return new HistoryModel(); });
}

HistoryModel::HistoryModel(Defaults* defaults, const QString& dataFolder, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_files(new HistoryFiles(dataFolder.isEmpty() ? Flavor::data() : dataFolder))
{
    // In this order, each read once.
    const Defaults& d = this->defaults();
    m_collapsed = setOf(d.get(HistorySettings::collapsed));
    m_status = d.get(HistorySettings::status);
    m_notInApp = d.get(HistorySettings::notInApp);
    m_groupBy = d.get(HistorySettings::group);
    m_sortBy = d.get(HistorySettings::sort);
    m_appGroup = d.stored(HistorySettings::appGroup);
    m_appSort = d.stored(HistorySettings::appSort);
}

HistoryModel::~HistoryModel()
{
    delete m_files;
}

Defaults& HistoryModel::defaults() const
{
    return m_defaults ? *m_defaults : Defaults::shared();
}

QString HistoryModel::foldersPath() const { return m_files->foldersPath(); }
QString HistoryModel::pinsPath() const { return m_files->pinsPath(); }

// --- persisted choices: written at every assignment, equal or not ------------------------

void HistoryModel::setCollapsed(const QSet<QString>& ids)
{
    assign(m_collapsed, ids, Field::collapsed);
    defaults().set(HistorySettings::collapsed, QStringList(m_collapsed.begin(), m_collapsed.end()));
}

void HistoryModel::setStatus(const QString& status)
{
    assign(m_status, status, Field::status);
    defaults().set(HistorySettings::status, status);
}

void HistoryModel::setNotInApp(bool on)
{
    assign(m_notInApp, on, Field::notInApp);
    defaults().set(HistorySettings::notInApp, on);
}

void HistoryModel::setGroupBy(const QString& group)
{
    assign(m_groupBy, group, Field::groupBy);
    defaults().set(HistorySettings::group, group);
}

void HistoryModel::setSortBy(const QString& sort)
{
    assign(m_sortBy, sort, Field::sortBy);
    defaults().set(HistorySettings::sort, sort);
}

void HistoryModel::setAppGroup(const std::optional<QString>& group)
{
    assign(m_appGroup, group, Field::appGroup);
    if (group) defaults().set(HistorySettings::appGroup, *group);
    else defaults().remove(HistorySettings::appGroup);
}

void HistoryModel::setAppSort(const std::optional<QString>& sort)
{
    assign(m_appSort, sort, Field::appSort);
    if (sort) defaults().set(HistorySettings::appSort, *sort);
    else defaults().remove(HistorySettings::appSort);
}

// --- properties with side effects ----------------------------------------------------

void HistoryModel::setSelected(const std::optional<HistorySession>& session)
{
    assign(m_selected, session, Field::selected);
    loadTurns();
}

void HistoryModel::setFind(const QString& text)
{
    assign(m_find, text, Field::find);
    setFindIndex(-1);
    if (!m_find.isEmpty()) nextMatch(1);
}
