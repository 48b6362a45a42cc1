#include "profiles/StatusSheetModel.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "base/Time.h"

namespace {

QDate today()
{
    return Time::now().toLocalTime().date();
}

// The midnight that begins `day` in local time; startOfDay finds the first
// moment of a day whose midnight a clock change skips.
std::optional<QDateTime> midnight(const QDate& day)
{
    if (!day.isValid()) return std::nullopt;
    const QDateTime start = day.startOfDay();
    if (!start.isValid()) return std::nullopt;
    return start;
}

}  // namespace

const QList<StatusSheetModel::Length>& StatusSheetModel::lengths()
{
    static const QList<Length> all{Length::untilBack, Length::today, Length::week, Length::date};
    return all;
}

QString StatusSheetModel::label(Length length)
{
    switch (length) {
    case Length::untilBack: return QStringLiteral("Until I clear it");
    case Length::today: return QStringLiteral("Today");
    case Length::week: return QStringLiteral("This week");
    case Length::date: return QStringLiteral("Choose a date");
    }
    return {};
}

StatusSheetModel::StatusSheetModel(QObject* parent) : QObject(parent)
{
    const QDateTime now = Time::now().toLocalTime();
    const QDateTime later = now.addDays(3);  // calendar days: the same clock time three days on
    m_date = later.isValid() ? later : now;
}

void StatusSheetModel::setPicked(bool picked) { assign(m_picked, picked); }
void StatusSheetModel::setLength(Length length) { assign(m_length, length); }
void StatusSheetModel::setDate(const QDateTime& date) { assign(m_date, date); }

void StatusSheetModel::start(const std::optional<MissionState::Away>& current)
{
    if (!current) return;
    setPicked(true);
    if (current->until) {
        setLength(Length::date);
        setDate(*current->until);
    }
}

std::optional<QDateTime> StatusSheetModel::until() const
{
    switch (m_length) {
    case Length::untilBack: return std::nullopt;
    case Length::today: return midnight(today().addDays(1));
    case Length::week: return midnight(today().addDays(7));
    case Length::date: return midnight(m_date.toLocalTime().date());
    }
    return std::nullopt;
}

QDate StatusSheetModel::firstDay()
{
    return today();
}

// --- whose status --------------------------------------------------------------------------

QString StatusTarget::agentNote()
{
    return QStringLiteral("Its scheduled runs stop until then. You can still message it.");
}

QString StatusTarget::personNote()
{
    return QStringLiteral("Their mission pulls skip them until then. You can still message them.");
}

StatusTarget StatusTarget::of(const Agent& agent, AgentStore& store)
{
    StatusTarget t;
    t.current = MissionState::away(agent);
    t.note = agentNote();
    t.save = [&store, agent](const std::optional<QDateTime>& until) { store.setVacation(agent, until); };
    t.clear = [&store, agent] { store.operations().setActive(agent, true); };
    return t;
}

StatusTarget StatusTarget::of(const Person& person)
{
    StatusTarget t;
    t.current = person.away();
    t.note = personNote();
    // The record as it stands when the button is pressed, so edits made while
    // the sheet was open are not written back over.
    const QString id = person.id;
    auto latest = [id, person] { return People::shared().person(id).value_or(person); };
    t.save = [latest](const std::optional<QDateTime>& until) {
        if (until) {
            People::shared().setVacation(latest(), until);
            return;
        }
        // Away with no end is an empty field; the roster's setVacation without a
        // date would clear the field and so bring the person back instead.
        Person away = latest();
        away.vacation = QString();
        People::shared().save(away);
    };
    t.clear = [latest] {
        Person back = latest();
        back.vacation = std::nullopt;
        People::shared().save(back);
    };
    return t;
}
