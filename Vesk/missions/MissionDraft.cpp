#include "missions/MissionDraft.h"

#include "agents/Agent.h"
#include "agents/Mission.h"
#include "agents/Schedules.h"
#include "agents/People.h"
#include "agents/Person.h"
#include "base/Text.h"
#include "base/Time.h"

#include <algorithm>

namespace {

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
    if (!Text::trimBlanks(hn).isEmpty()) s.hn = hn;
    s.web = pieces(web);
    if (mine) s.mine = true;
    if (const QStringList numbers = trackingNumbers(track); !numbers.isEmpty()) {
        QStringList upper;
        for (const QString& n : numbers) upper << n.toUpper();
        s.track = upper;
    }
    return s;
}

// --- drafts -----------------------------------------------------------------------------------

MissionDraft::MissionDraft()
{
    const QDateTime now = Time::now();
    time = Schedules::today(QStringLiteral("08:00")).value_or(now);
    startAt = now.addSecs(3600);
    endAt = now.addDays(30);
    if (!endAt.isValid()) endAt = now;
}

MissionDraft::MissionDraft(const Agent& agent) : MissionDraft(agent, People::shared()) {}

MissionDraft::MissionDraft(const Agent& agent, const People& people) : MissionDraft()
{
    if (!agent.mission) return;
    const Mission& m = *agent.mission;
    name = agent.name;
    title = m.title;
    brief = m.brief;
    kind = m.kind.value_or(QStringLiteral("orbit"));
    until = m.watch ? m.watch->until : QString();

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
    return std::any_of(blanks.begin(), blanks.end(), [](const Blank& b) { return Text::trimBlanks(b.value).isEmpty(); });
}

QString MissionDraft::filled(const QString& text) const
{
    QString out = text;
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
        if (s.name.isEmpty()) s.name = QStringLiteral("agent ") + QString::number(i + 1);
        s.sources = row.sources();
        for (QString& r : s.sources.reddit) r = filled(r);
        if (s.sources.hn) s.sources.hn = filled(*s.sources.hn);
        for (QString& w : s.sources.web) w = filled(w);
        if (s.sources.track) {
            QStringList numbers;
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
        const Mission::Satellite lead = agents.takeFirst();
        m.lead = lead.person;
        m.sources = lead.sources;
        m.model = lead.model;
        m.effort = lead.effort;
        if (!agents.isEmpty()) m.satellites = agents;
    }
    m.title = Text::trimBlanks(filled(title));
    m.brief = trimLines(filled(brief));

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
    if (kind != QLatin1String("orbit")) m.kind = kind;

    m.schedule = builtSchedule();
    if (kind == QLatin1String("watch")) m.watch = Mission::Watch{trimLines(filled(until)), {}};
    if (const QStringList t = pieces(tags); !t.isEmpty()) m.tags = t;
    m.role = unlessEmpty(Text::trimBlanks(role));
    m.circle = unlessEmpty(Text::trimBlanks(circle));
    m.objective = unlessEmpty(Text::trimBlanks(objective));
    if (!plugins.isEmpty()) {
        QStringList sorted(plugins.begin(), plugins.end());
        std::sort(sorted.begin(), sorted.end());
        m.plugins = sorted;
    }
    return m;
}

size_t qHash(const MissionDraft::Blank& blank, size_t seed)
{
    return qHashMulti(seed, blank.key, blank.label, blank.prompt, blank.value);
}
