/*
 * Converts between a saved mission and the editable draft, in both directions. Reading starts from
 * the defaults of a new draft, replaces rows with the known people they refer to, and lets
 * readSchedule() pick a row of the repeat menu. Writing goes through mission(), which trims texts,
 * fills in the blanks, moves the first row into the mission's own fields and calls
 * builtSchedule(). Both schedule functions depend on the row order of schedules(), so a change to
 * that table must be carried into them.
 */
#include "missions/MissionDraft.h"

#include "agents/Agent.h"
#include "agents/Mission.h"
#include "agents/Schedules.h"
#include "agents/People.h"
#include "agents/Person.h"
#include "base/Text.h"
#include "base/Time.h"

#include <QLocale>
#include <algorithm>

namespace {

// Joins saved lists into field text. The parsers below split at the bare comma and trim, so the
// added space does not come back as part of an entry.
const QString comma = QStringLiteral(", ");

bool lineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Spaces, tabs and line breaks off both ends.
QString trimLines(const QString& text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && (Text::isBlank(text.at(from)) || lineBreak(text.at(from)))) ++from;
    while (to > from && (Text::isBlank(text.at(to - 1)) || lineBreak(text.at(to - 1)))) --to;
    return text.mid(from, to - from);
}

// Drops white space inside the text as well as at its ends: "ab 12 3" becomes "ab123".
QString withoutSpaces(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (!c.isSpace()) out += c;
    return out;
}

// Comma-separated pieces, each trimmed of spaces and tabs, empty ones dropped.
QStringList pieces(const QString& text)
{
    QStringList out;
    for (const QString& piece : text.split(QLatin1Char(',')))
        if (const QString t = Text::trimBlanks(piece); !t.isEmpty()) out << t;
    return out;
}

// The test for emptiness comes after the prefix is removed, so "r/qt, , r/" gives just "qt".
QStringList subreddits(const QString& text)
{
    QStringList out;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString t = Text::trimBlanks(piece).remove(QStringLiteral("r/"));
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// Tracking numbers: no white space anywhere, upper-cased.
QStringList trackingNumbers(const QString& text)
{
    QStringList out;
    for (const QString& piece : text.split(QLatin1Char(',')))
        if (const QString t = withoutSpaces(piece); !t.isEmpty()) out << t;
    return out;
}

// Empty field text becomes an absent value in the record; fillRow() and the draft constructor turn
// absence back into empty text.
std::optional<QString> unlessEmpty(const QString& text)
{
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// The fields a row takes from a person or a saved satellite.
void fillRow(MissionDraft::Satellite& row, const QString& name, const Mission::Sources& sources,
             const std::optional<QString>& model, const std::optional<QString>& effort,
             const std::optional<QString>& person)
{
    // Every field but the row's id is overwritten, so the row keeps its own identity.
    row.name = name;
    row.reddit = sources.reddit.join(comma);
    row.hn = sources.hn.value_or(QString());
    row.web = sources.web.join(comma);
    row.track = sources.track.value_or(QStringList()).join(comma);
    row.mine = sources.mine.value_or(false);
    row.model = model.value_or(QString());
    row.effort = effort.value_or(QString());
    row.person = person;
}

}  // namespace

// --- rows ---------------------------------------------------------------------------------------

MissionDraft::Satellite::Satellite(const Person& p)
{
    fillRow(*this, p.name, p.sources, p.model, p.effort, p.id);
}

MissionDraft::Satellite::Satellite(const Mission::Satellite& saved)
{
    fillRow(*this, saved.name, saved.sources, saved.model, saved.effort, saved.person);
}

Mission::Sources MissionDraft::Satellite::sources() const
{
    Mission::Sources s;
    s.reddit = subreddits(reddit);
    // Only the test trims; the text itself is stored as typed.
    if (!Text::trimBlanks(hn).isEmpty()) s.hn = hn;
    s.web = pieces(web);
    // An unset value and false read back the same in fillRow(), so false is not written.
    if (mine) s.mine = true;
    if (const QStringList numbers = trackingNumbers(track); !numbers.isEmpty()) {
        // Upper-casing happens here because trackingNumbers() keeps the case. That also
        // upper-cases a placeholder, which is why mission() reads the row's text again.
        QStringList upper;
        for (const QString& n : numbers) upper << n.toUpper();
        s.track = upper;
    }
    return s;
}

// --- drafts -----------------------------------------------------------------------------------

MissionDraft::MissionDraft()
{
    // One reading of the clock serves all three moments, so they stay consistent with each other.
    const QDateTime now = Time::now();
    time = Schedules::today(QStringLiteral("08:00")).value_or(now);
    startAt = now.addSecs(3600);
    endAt = now.addDays(30);
    if (!endAt.isValid()) endAt = now;
}

MissionDraft::MissionDraft(const Agent& agent) : MissionDraft(agent, People::shared()) {}

// The delegated constructor sets all defaults first. An agent without a mission returns with just
// those, and with name unset, which the form treats as a new mission.
MissionDraft::MissionDraft(const Agent& agent, const People& people) : MissionDraft()
{
    if (!agent.mission) return;
    const Mission& m = *agent.mission;
    name = agent.name;
    title = m.title;
    brief = m.brief;
    kind = m.kind.value_or(QStringLiteral("orbit"));
    until = m.watch ? m.watch->until : QString();

    // Removes the empty row every new draft starts with; the lead must be the first row, since
    // mission() takes it from there.
    satellites.clear();
    const std::optional<Person> lead = m.lead ? people.person(*m.lead) : std::nullopt;
    if (lead) {
        satellites << Satellite(*lead);
    } else {
        // A lead that is no known person still has the mission's own sources, model and
        // effort: keep them in the first row, or the next save would lose them.
        Satellite own;
        fillRow(own, QString(), m.sources, m.model, m.effort, std::nullopt);
        satellites << own;
    }
    for (const Mission::Satellite& s : m.satellites.value_or(QList<Mission::Satellite>())) {
        const std::optional<Person> person = s.person ? people.person(*s.person) : std::nullopt;
        // A known person's current details win over the copy saved in the mission; an unknown one
        // keeps the saved copy, including its person id.
        satellites << (person ? Satellite(*person) : Satellite(s));
    }

    tags = m.tags.value_or(QStringList()).join(comma);
    readSchedule(m.schedule);
    role = m.role.value_or(QString());
    circle = m.circle.value_or(QString());
    objective = m.objective.value_or(QString());
    const QStringList saved = m.plugins.value_or(QStringList());
    plugins = QSet<QString>(saved.begin(), saved.end());
}

bool MissionDraft::missingBlanks() const
{
    // Without blanks this is false, so such a draft is not held back.
    return std::any_of(blanks.begin(), blanks.end(), [](const Blank& b) { return Text::trimBlanks(b.value).isEmpty(); });
}

QString MissionDraft::filled(const QString& text) const
{
    QString out = text;
    // Blanks are replaced one after another, so a value that itself contains a later blank's
    // "{key}" is expanded too. A "{key}" that matches no blank stays as typed, and a blank with no
    // value removes its placeholder.
    for (const Blank& b : blanks)
        out.replace(QLatin1Char('{') + b.key + QLatin1Char('}'), Text::trimBlanks(b.value));
    return out;
}

Mission MissionDraft::mission() const
{
    QList<Mission::Satellite> agents;
    for (qsizetype i = 0; i < satellites.size(); ++i) {
        const Satellite& row = satellites.at(i);
        Mission::Satellite s;
        s.name = Text::trimBlanks(row.name);
        // Numbers count all rows, the lead included, so an unnamed third row is saved as "agent
        // 3".
        if (s.name.isEmpty()) s.name = QStringLiteral("agent ") + QString::number(i + 1);
        s.sources = row.sources();
        // The list is already split at this point, so a filled-in value that contains a comma
        // stays within one entry.
        for (QString& r : s.sources.reddit) r = filled(r);
        if (s.sources.hn) s.sources.hn = filled(*s.sources.hn);
        for (QString& w : s.sources.web) w = filled(w);
        if (s.sources.track) {
            QStringList numbers;
            // Starts from the typed text, not from s.sources.track: there "{detail}" has already
            // become "{DETAIL}", which would no longer match its key. Upper-casing therefore comes
            // after filling in.
            for (const QString& n : trackingNumbers(row.track)) numbers << withoutSpaces(filled(n)).toUpper();
            s.sources.track = numbers;
        }
        s.model = unlessEmpty(row.model);
        s.effort = unlessEmpty(row.effort);
        s.person = row.person;
        agents << s;
    }

    Mission m;
    if (!agents.isEmpty()) {
        // The lead has no satellite entry: its person, sources, model and effort go into the
        // mission's own fields. A draft with one row leaves m.satellites unset.
        const Mission::Satellite lead = agents.takeFirst();
        m.lead = lead.person;
        m.sources = lead.sources;
        m.model = lead.model;
        m.effort = lead.effort;
        if (!agents.isEmpty()) m.satellites = agents;
    }
    m.title = Text::trimBlanks(filled(title));
    m.brief = trimLines(filled(brief));

    // A role decides the icon before the kind does, so a watch with a role gets the person icon.
    if (!Text::trimBlanks(role).isEmpty())
        m.icon = QStringLiteral("person.crop.square");
    else if (kind == QLatin1String("watch"))
        m.icon = QStringLiteral("eye");
    else if (kind == QLatin1String("task"))
        m.icon = QStringLiteral("checkmark.circle");
    else if (kind == QLatin1String("heartbeat"))
        m.icon = QStringLiteral("heart.text.square");
    else
        m.icon = QStringLiteral("newspaper");
    // "orbit" is the kind assumed when none is saved, so it is left out and the constructor
    // restores it.
    if (kind != QLatin1String("orbit")) m.kind = kind;

    m.schedule = builtSchedule();
    // The draft keeps its condition text when the kind is switched, but only a watch writes it.
    if (kind == QLatin1String("watch")) m.watch = Mission::Watch{trimLines(filled(until)), {}};
    if (const QStringList t = pieces(tags); !t.isEmpty()) m.tags = t;
    m.role = unlessEmpty(Text::trimBlanks(role));
    m.circle = unlessEmpty(Text::trimBlanks(circle));
    m.objective = unlessEmpty(Text::trimBlanks(objective));
    if (!plugins.isEmpty()) {
        // A set has no fixed order; sorting gives the same record for the same choice.
        QStringList sorted(plugins.begin(), plugins.end());
        std::sort(sorted.begin(), sorted.end());
        m.plugins = sorted;
    }
    return m;
}

// Covers the same four fields that equality compares, so equal blanks hash alike.
size_t qHash(const MissionDraft::Blank& blank, size_t seed)
{
    return qHashMulti(seed, blank.key, blank.label, blank.prompt, blank.value);
}

// The repeat menu of a mission draft, the schedule built from it and the
// reading of a saved schedule back into the draft.
namespace {

Mission::Schedule minutes(qint64 n)
{
    Mission::Schedule s;
    s.everyMinutes = n;
    return s;
}

Mission::Schedule hours(qint64 n)
{
    Mission::Schedule s;
    s.everyHours = n;
    return s;
}

// The 08:00 only marks the row as having a time of day; builtSchedule() puts the draft's own time
// in its place. Weekdays left unset mean every day.
Mission::Schedule daily(const QList<qint64>& weekdays = {})
{
    Mission::Schedule s;
    s.dailyAt = QStringLiteral("08:00");
    if (!weekdays.isEmpty()) s.weekdays = weekdays;
    return s;
}

// Saved moments are seconds with a fraction: 1500 ms is stored as 1.5, and moment() turns that
// back into 1500 ms.
double seconds(const QDateTime& moment)
{
    return moment.toMSecsSinceEpoch() / 1000.0;
}

QDateTime moment(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0));
}

constexpr int customRow = 8;

}  // namespace

const QList<MissionDraft::Repeat>& MissionDraft::schedules()
{
    // Positions in this table are used as plain numbers by rowOf(), readSchedule(),
    // builtSchedule() and MissionFormModel::rows(), so rows cannot be moved or inserted on their
    // own. Weekdays count from Sunday as 1, which makes 2 to 6 Monday to Friday. The custom row's
    // two hours are never used as an interval, but the entry must have a schedule or
    // builtSchedule() would treat it as "Never".
    static const QList<Repeat> table{
        {QStringLiteral("Never"), std::nullopt},
        {QStringLiteral("Every 15 minutes"), minutes(15)},
        {QStringLiteral("Every 30 minutes"), minutes(30)},
        {QStringLiteral("Every hour"), hours(1)},
        {QStringLiteral("Every 4 hours"), hours(4)},
        {QStringLiteral("Every day"), daily()},
        {QStringLiteral("Every weekday"), daily({2, 3, 4, 5, 6})},
        {QStringLiteral("Every week"), daily({2})},
        {QStringLiteral("Custom\u2026"), hours(2)},
    };
    return table;
}

QString MissionDraft::hhmm(const QDateTime& time)
{
    if (!time.isValid()) return QStringLiteral("08:00");
    const QTime t = time.toLocalTime().time();
    return QString::asprintf("%02d:%02d", t.hour(), t.minute());
}

std::optional<Mission::Schedule> MissionDraft::builtSchedule() const
{
    // A task ignores the repeat menu: it has either no schedule, when it starts now, or a single
    // moment.
    if (kind == QLatin1String("task")) {
        if (startNow) return std::nullopt;
        Mission::Schedule once;
        once.onceAt = seconds(startAt);
        return once;
    }
    // Keeps the index inside the table: -1 reads as "Never" and 12 as the custom row.
    const int row = std::clamp(schedule, 0, customRow);
    const std::optional<Mission::Schedule> listed = schedules().at(row).schedule;
    if (!listed) return std::nullopt;

    Mission::Schedule s;
    if (row == customRow) {
        if (customUnit == QLatin1String("minutes")) {
            // The floor is applied when saving, so a typed 3 stays in the draft but is saved as 5.
            s.everyMinutes = std::max(customN, 5);
        } else if (customUnit == QLatin1String("days")) {
            s.dailyAt = hhmm(time);
            // One day is written as a plain daily time, so it reads back as "Every day" and not as
            // a custom interval.
            if (customN >= 2) s.everyDays = customN;
        } else {
            // Any unit other than minutes and days counts as hours, with at least one.
            s.everyHours = std::max(customN, 1);
        }
    } else {
        s = *listed;
        if (s.dailyAt) s.dailyAt = hhmm(time);
        if (row == 7) s.weekdays = QList<qint64>{weekday};
    }
    if (!startNow) s.startAt = seconds(startAt);
    if (ends) s.endAt = seconds(endAt);
    return s;
}

// Works in layers: the fixed rows are matched first, then custom intervals override that choice,
// then times and limits are read. Fields the saved schedule does not mention keep their values, so
// it is meant to run on a draft with its defaults set.
void MissionDraft::readSchedule(const std::optional<Mission::Schedule>& saved)
{
    if (!saved) {
        schedule = 0;
        return;
    }
    const Mission::Schedule& s = *saved;
    if (s.onceAt) {
        startNow = false;
        startAt = moment(*s.onceAt);
    }

    // An unset optional never equals a number, so these tests need no check for presence.
    if (s.everyMinutes == 15)
        schedule = 1;
    else if (s.everyMinutes == 30)
        schedule = 2;
    else if (s.everyHours == 1)
        schedule = 3;
    else if (s.everyHours == 4)
        schedule = 4;
    else if (!s.dailyAt)
        schedule = 0;
    else if (!s.weekdays)
        schedule = 5;
    else {
        QList<qint64> days = *s.weekdays;
        // Sorted so that the saved order does not matter: 6, 2, 3, 5, 4 still matches "Every
        // weekday".
        std::sort(days.begin(), days.end());
        if (days == QList<qint64>{2, 3, 4, 5, 6})
            schedule = 6;
        else if (days.size() == 1)
            schedule = 7;
        else
            schedule = 5;
    }

    // Must run after the matching above. An interval of 45 minutes first falls through to row 0,
    // and a three-day one with a daily time to row 5; this moves both to the custom row. The count
    // is clamped before it is narrowed to int.
    const auto custom = [this](qint64 n, const char* unit) {
        schedule = customRow;
        customN = int(std::clamp<qint64>(n, INT_MIN, INT_MAX));
        customUnit = QLatin1String(unit);
    };
    if (s.everyMinutes && *s.everyMinutes != 15 && *s.everyMinutes != 30) custom(*s.everyMinutes, "minutes");
    if (s.everyHours && *s.everyHours != 1 && *s.everyHours != 4) custom(*s.everyHours, "hours");
    if (s.everyDays && *s.everyDays >= 2) custom(*s.everyDays, "days");

    // A time that gives no moment leaves the draft's default in place.
    if (s.dailyAt)
        if (const auto at = Schedules::today(*s.dailyAt)) time = *at;
    if (s.weekdays && s.weekdays->size() == 1) weekday = int(std::clamp<qint64>(s.weekdays->first(), INT_MIN, INT_MAX));

    const QDateTime now = Time::now();
    // Only a start still ahead is taken over; one that has passed no longer holds the mission
    // back, so the draft keeps its own start fields.
    if (s.startAt && moment(*s.startAt) > now) {
        startNow = false;
        startAt = moment(*s.startAt);
    }
    if (s.endAt) {
        ends = true;
        endAt = moment(*s.endAt);
    }
}

QString MissionDraft::unitWord(const QString& unit, int n)
{
    QString word = unit;
    if (n == 1 && word.endsWith(QLatin1Char('s'))) word.chop(1);
    return word;
}

QString MissionDraft::customHelp(const QString& unit)
{
    return unit == QLatin1String("minutes") ? QStringLiteral("No more often than every 5 minutes") : QString();
}

QString MissionDraft::weekdayName(int weekday)
{
    // readSchedule() limits a saved weekday only to the range of int, so numbers outside the week
    // can arrive here and give an empty name.
    if (weekday < 1 || weekday > 7) return {};
    // Qt counts weekdays from Monday as 1 while the draft counts from Sunday, hence the
    // conversion.
    return QLocale().dayName(Time::qtWeekdayFromStored(weekday), QLocale::LongFormat);
}
