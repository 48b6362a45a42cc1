/*
 * Holds what the user has typed into the person form and turns it into a person record. An edited
 * person is filled in first, each edit then replaces the fields as a whole and signals a change,
 * and saving builds the record, writes it and seats a new person on the chosen missions. The
 * avatar, the voice sample and the switches are worked out from the same fields whenever they are
 * asked for, so they hold no state of their own.
 */
#include "agents/PersonFormModel.h"

#include "agents/People.h"
#include "base/Text.h"
#include "base/Time.h"

#include <QFileInfo>
#include <algorithm>

namespace {

QString joined(const QStringList& list)
{
    return list.join(QStringLiteral(", "));
}

std::optional<QString> unlessEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QColor swatchOr(const QString& name, const QColor& fallback)
{
    for (const Person::Swatch& s : Person::colors())
        if (s.name == name) return s.color;
    return fallback;
}

}  // namespace

// The other setters and fill() end here, so `changed` has one source. Equal fields send nothing,
// which lets a view write back the value it was just given without starting a loop.
void PersonFormModel::setFields(const Fields& fields)
{
    if (fields == m_fields) return;
    m_fields = fields;
    Q_EMIT changed();
}

// The pointer to member lets one setter serve each text field, as in setText(&Fields::role,
// value). The edit is made on a copy so that setFields() can still compare old with new.
void PersonFormModel::setText(QString Fields::*field, const QString& value)
{
    Fields next = m_fields;
    next.*field = value;
    setFields(next);
}

// A filled name is the mark that the form was filled before. setFields() is called once at the
// end, so listeners never see a half-filled form.
void PersonFormModel::fill(const std::optional<Person>& editing)
{
    if (!editing || !m_fields.name.isEmpty()) return;
    const Person& p = *editing;
    Fields f;
    f.name = p.name;
    f.role = p.role;
    f.about = p.about;
    f.instructions = p.instructions;
    f.reddit = joined(p.sources.reddit);
    f.hn = p.sources.hn.value_or(QString());
    f.web = joined(p.sources.web);
    f.model = p.model.value_or(QString());
    f.effort = p.effort.value_or(QString());
    if (p.color) {
        f.color = *p.color;
    } else {
        // The swatch that looks like the person's tint; no swatch has the member colour.
        f.color = QStringLiteral("blue");
        for (const Person::Swatch& s : Person::colors())
            if (s.color == p.tint()) f.color = s.name;
    }
    f.sayAs = p.sayAs.value_or(QString());
    f.voice = p.voice.value_or(QStringLiteral("af_heart"));
    const QStringList off = p.toolsOff.value_or(QStringList());
    f.off = QSet<QString>(off.begin(), off.end());
    setFields(f);
}

bool PersonFormModel::canSave() const
{
    return !Text::trimBlanks(m_fields.name).isEmpty();
}

// A colour name that matches no swatch falls back to the first one, so the avatar always has a
// colour to draw.
PersonFormModel::Avatar PersonFormModel::preview() const
{
    const QString name = Text::trimBlanks(m_fields.name);
    const QColor colour = swatchOr(m_fields.color, Person::colors().first().color);
    if (name.isEmpty()) return {false, QStringLiteral("person.fill"), colour};
    return {true, Text::firstCharacter(name).toUpper(), colour};
}

PersonFormModel::Sample PersonFormModel::sample() const
{
    const QString name = Text::trimBlanks(m_fields.name);
    const QString sayAs = Text::trimBlanks(m_fields.sayAs);
    Sample s;
    s.text = QStringLiteral("Hi, I'm ") + (name.isEmpty() ? QStringLiteral("your new agent") : name)
             + QStringLiteral(". This is how I sound.");
    s.voice = m_fields.voice;
    if (!name.isEmpty() && !sayAs.isEmpty()) s.sayAs = std::make_pair(name, sayAs);
    return s;
}

// With three tools of which two are off, the group still reads as on. A group without tools reads
// as off, because any_of finds nothing.
bool PersonFormModel::groupOn(const AbilityGroup& group) const
{
    return std::any_of(group.tools.begin(), group.tools.end(),
                       [&](const QString& tool) { return !m_fields.off.contains(tool); });
}

// Switching a partly-on group off adds its remaining tools to `off`. The whole group changes in
// one step and sends at most one `changed`.
void PersonFormModel::setGroupOn(const AbilityGroup& group, bool on)
{
    Fields next = m_fields;
    for (const QString& tool : group.tools) {
        if (on) next.off.remove(tool);
        else next.off.insert(tool);
    }
    setFields(next);
}

void PersonFormModel::setAssigned(const QString& agent, bool on)
{
    Fields next = m_fields;
    if (on) next.assign.insert(agent);
    else next.assign.remove(agent);
    setFields(next);
}

// Editing starts from a copy of the person, so whatever the form has no field for, such as
// `vacation` and `unknown`, is carried over. An edited person also keeps the id, even when the
// name changes.
Person PersonFormModel::record(const std::optional<Person>& editing, People& people) const
{
    const Fields& f = m_fields;
    Person p;
    if (editing) {
        p = *editing;
    } else {
        p.id = people.newID(f.name);
        p.created = double(Time::now().toMSecsSinceEpoch()) / 1000.0;
    }
    p.name = Text::trimBlanks(f.name);
    p.role = f.role;
    p.about = f.about;
    p.instructions = f.instructions;
    p.sources.reddit = list(f.reddit);
    p.sources.hn = unlessEmpty(Text::trimBlanks(f.hn));
    p.sources.web = list(f.web);
    p.model = unlessEmpty(f.model);
    p.effort = unlessEmpty(f.effort);
    p.voice = f.voice;
    p.sayAs = unlessEmpty(Text::trimBlanks(f.sayAs));
    p.color = f.color;
    // A QSet has no fixed order, so the names are sorted to make the same choice give the same
    // list each time. With nothing off, the field is left absent instead of holding an empty list.
    QStringList off(f.off.begin(), f.off.end());
    std::sort(off.begin(), off.end());
    p.toolsOff = off.isEmpty() ? std::nullopt : std::optional<QStringList>(off);
    return p;
}

// The person is written before any mission is touched, so no seat is given to a person whose save
// failed. The chosen missions count only for a new person; when editing, `assign` is ignored.
std::optional<Person> PersonFormModel::save(const std::optional<Person>& editing, People& people,
                                            const QList<Agent>& missions, QString* problem) const
{
    const Person p = record(editing, people);
    if (!people.save(p)) {
        if (problem)
            *problem = QStringLiteral("Couldn't save ") + p.name
                       + QStringLiteral(": the people folder could not be written. Nothing was changed.");
        return std::nullopt;
    }
    if (!editing)
        for (const Agent& agent : missions)
            if (m_fields.assign.contains(agent.name)) people.assign(p, agent);
    return p;
}

QString PersonFormModel::title(const std::optional<Person>& editing)
{
    return editing ? QStringLiteral("Edit ") + editing->name : QStringLiteral("New agent");
}

// "r/rust, , news" gives "rust" and "news". Emptiness is tested after trimming and removing, so an
// entry of just "r/" is dropped too.
QStringList PersonFormModel::list(const QString& text)
{
    QStringList out;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString entry = Text::trimBlanks(piece).remove(QStringLiteral("r/"));
        if (!entry.isEmpty()) out << entry;
    }
    return out;
}

const QStringList& PersonFormModel::voices()
{
    static const QStringList ids{QStringLiteral("af_heart"), QStringLiteral("af_aoede"), QStringLiteral("af_bella"),
                                 QStringLiteral("am_michael"), QStringLiteral("am_fenrir"), QStringLiteral("am_puck"),
                                 QStringLiteral("bf_emma"), QStringLiteral("bf_isabella"), QStringLiteral("bm_lewis"),
                                 QStringLiteral("bm_fable")};
    return ids;
}

QString PersonFormModel::voiceLabel(const QString& voice)
{
    // "af_heart" reads "Heart, American female": the first letter says where,
    // the second whether male or female.
    const qsizetype cut = voice.indexOf(QLatin1Char('_'));
    // An underscore in third place also guarantees the two letters read below. Other ids are shown
    // as they are, and "bm_lewis" reads "Lewis, British male".
    if (cut != 2) return voice;
    const QString rest = voice.mid(cut + 1);
    const QString word = rest.isEmpty() ? rest : rest.left(1).toUpper() + rest.mid(1).toLower();
    return word + QStringLiteral(", ") + (voice.at(0) == QLatin1Char('b') ? QStringLiteral("British") : QStringLiteral("American"))
           + QLatin1Char(' ') + (voice.at(1) == QLatin1Char('m') ? QStringLiteral("male") : QStringLiteral("female"));
}

bool PersonFormModel::speechInstalled(const QString& dataFolder)
{
    return QFileInfo::exists(dataFolder + QStringLiteral("/voices/kokoro/model.onnx"));
}
