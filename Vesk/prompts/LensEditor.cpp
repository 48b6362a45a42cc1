/*
 * Holds the form of the Lenses window apart from the disk. Edits change only the fields and mark
 * them dirty; save() writes them through the store and then loads the form again from the written
 * file by way of pick(). Views follow one signal, changed(), and ask for their texts and lists
 * afresh, which the store reads from disk. The paste actions take their text from the store by the
 * selected lens's name, so unsaved edits are not in it.
 */
#include "prompts/LensEditor.h"

#include "agents/AgentStore.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"
#include "base/Time.h"
#include "paste/PasterDelivery.h"
#include "prompts/CommandsModel.h"

#include <memory>

namespace {

// One schedule for all editors. While it is empty, after() falls back to the main queue's, decided
// anew on each call.
Later::Schedule& editorScheduleSlot()
{
    static Later::Schedule s;
    return s;
}

void after(int ms, std::function<void()> work)
{
    const Later::Schedule schedule = editorScheduleSlot() ? editorScheduleSlot() : Later::mainQueue();
    // The object the schedule returns would die at the end of this function. The callback shares
    // its holder, so the object lives until the work has run; the reset then breaks the circle of
    // the two owning each other.
    auto holder = std::make_shared<std::unique_ptr<QObject>>();
    *holder = schedule(ms, [holder, work = std::move(work)] {
        work();
        holder->reset();
    });
}

}  // namespace

LensEditor::LensEditor(LensStore store, QObject* parent) : QObject(parent), m_store(std::move(store)) {}

void LensEditor::setSchedule(Later::Schedule schedule)
{
    editorScheduleSlot() = std::move(schedule);
}

void LensEditor::setSet(const QString& set)
{
    if (m_set == set) return;
    m_set = set;
    Q_EMIT changed();
}

// Text equal to the field's stops here, so a view that writes back what it was just given neither
// marks the form dirty nor sets off another changed().
void LensEditor::setField(QString& field, const QString& value)
{
    if (field == value) return;
    field = value;
    m_dirty = true;
    Q_EMIT changed();
}

void LensEditor::editName(const QString& text) { setField(m_name, text); }
void LensEditor::editAbbrev(const QString& text)
{
    // Cut before the comparison: a character added behind a full abbreviation leaves the same
    // text, which is no edit.
    setField(m_abbrev, Text::graphemeCut(text, LensStore::abbrevMost));
}
void LensEditor::editSummary(const QString& text) { setField(m_summary, text); }
void LensEditor::editBody(const QString& text) { setField(m_body, text); }

void LensEditor::setNewSetName(const QString& text)
{
    if (m_newSetName == text) return;
    m_newSetName = text;
    Q_EMIT changed();
}

void LensEditor::setSearch(const QString& text)
{
    if (m_search == text) return;
    m_search = text;
    Q_EMIT changed();
}

// For changes on disk that no field shows: the new version tells the lists to read again.
void LensEditor::bump()
{
    ++m_version;
    Q_EMIT changed();
}

// Writes the fields directly, not through setField(), so loading a lens leaves the form undirtied
// and sends one changed() for all of them.
void LensEditor::pick(const std::optional<Lens>& lens)
{
    m_selected = lens;
    if (!lens) {
        m_name.clear();
        m_abbrev.clear();
        m_summary.clear();
        m_body.clear();
    } else {
        m_name = lens->name;
        m_abbrev = LensStore::abbreviation(lens->name);
        const LensStore::Parts parts = LensStore::parts(*lens);
        m_summary = parts.summary;
        m_body = parts.body;
    }
    m_dirty = false;
    Q_EMIT changed();
}

void LensEditor::newLens()
{
    m_selected.reset();
    m_name.clear();
    m_abbrev.clear();
    m_summary.clear();
    m_body.clear();
    // Dirty although empty: showsForm() needs a selection or unsaved edits, and there is no
    // selection here.
    m_dirty = true;
    if (m_set == LensStore::builtIn) m_set = LensStore::mine;
    Q_EMIT changed();
}

void LensEditor::save()
{
    QString name = Text::trimBlanks(m_name);
    // A blank name is taken from the abbreviation: ";Chill" gives "chill".
    if (name.isEmpty()) name = LensStore::name(m_abbrev);
    // The selected lens goes along as the one replaced, so a new name or set moves its file. On
    // failure the fields stay as they are, still dirty.
    const auto saved = m_store.save(name, m_summary, m_body, m_set, m_selected);
    if (!saved) return;
    // The default is built from the cleaned name: "My Lens" was saved as "mylens", so it becomes
    // ";mylens".
    const QString abbrev = m_abbrev.isEmpty() ? u';' + saved->name : m_abbrev;
    // Must come before pick(): until then m_selected is still the lens under its old name, whose
    // entry has to go, and pick() reads the abbreviation back from the file.
    m_store.setAbbreviation(saved->name, abbrev, m_selected ? std::optional<QString>(m_selected->name) : std::nullopt);
    // An edited built-in lens is saved into the user's own set, so the set shown follows it there.
    m_set = saved->group;
    ++m_version;
    pick(*saved);
    Log::line(QStringLiteral("lens saved: ") + saved->group + u'/' + saved->name);
}

void LensEditor::remove()
{
    if (!m_selected || m_selected->group == LensStore::builtIn) return;
    m_store.remove(*m_selected);
    ++m_version;
    pick(std::nullopt);
}

void LensEditor::chooseSet(const QString& set)
{
    m_set = set;
    pick(std::nullopt);
}

void LensEditor::setSetOn(const QString& set, bool on)
{
    QSet<QString> off = LensStore::offSets();
    if (on) off.remove(set);
    else off.insert(set);
    LensStore::setOffSets(off);
    bump();
}

bool LensEditor::makeSet()
{
    const QString set = Text::trimBlanks(m_newSetName);
    if (set.isEmpty()) return false;
    // A name that cannot be a set of its own stays in the field to be mended.
    if (!m_store.addSet(set)) return false;
    m_newSetName.clear();
    m_set = set;
    bump();
    return true;
}

// Looks only in the set shown. An id no longer found there clears the form, just as no id does.
void LensEditor::chooseLens(const std::optional<QString>& id)
{
    std::optional<Lens> found;
    if (id)
        for (const Lens& lens : m_store.lenses(m_set))
            if (lens.id() == *id) {
                found = lens;
                break;
            }
    pick(found);
}

void LensEditor::restartCounter()
{
    if (!m_selected) return;
    m_store.resetCounter(m_selected->name);
    bump();
}

void LensEditor::pasteIntoClaude()
{
    if (!m_selected) return;
    if (const auto text = m_store.expansion(m_selected->name)) PasterDelivery::pasteIntoClaude(*text);
}

void LensEditor::newSessionWithIt()
{
    if (!m_selected) return;
    // Copies, since the callbacks run later, when another lens may be selected.
    const LensStore store = m_store;
    const QString name = m_selected->name;
    // Only into a session that was opened: pasting into the old one would send the lens where it was not meant.
    CommandsModel::run(QStringLiteral("New Session"), [store, name](bool pressed) {
        if (!pressed) return;
        after(1200, [store, name] {
            // Read only now, after the press went through: expanding a lens with "{n}" moves its
            // counter on.
            if (const auto text = store.expansion(name)) PasterDelivery::pasteIntoClaude(*text);
        });
    });
}

void LensEditor::newWindowWithIt()
{
    if (m_selected) m_store.openInNewWindow(m_selected->name);
}

void LensEditor::agentsTalkThisWay()
{
    if (m_selected) AgentStore::shared().setMode(m_selected->name);
}

QList<Lens> LensEditor::shownLenses() const
{
    const QList<Lens> all = m_store.lenses(m_set);
    if (m_search.isEmpty()) return all;
    const QString key = m_search.toLower();
    QList<Lens> out;
    // Lens names are lower-case already. The file is read for its summary only when the name does
    // not match.
    for (const Lens& lens : all)
        if (lens.name.contains(key) || LensStore::parts(lens).summary.toLower().contains(key)) out << lens;
    return out;
}

QString LensEditor::abbreviationCell(const Lens& lens) const
{
    return LensStore::abbreviation(lens.name);
}

QString LensEditor::emptyLine() const
{
    // Asks about the whole set, not the search: a search without hits shows no line.
    if (!m_store.lenses(m_set).isEmpty()) return {};
    return m_set == LensStore::builtIn ? QStringLiteral("No built-in lenses found.") : QStringLiteral("Empty set. + to add a lens.");
}

QString LensEditor::abbrevPlaceholder() const
{
    return u';' + (m_name.isEmpty() ? QStringLiteral("name") : m_name);
}

QString LensEditor::clashLine(bool* isClash) const
{
    // An empty abbreviation is checked as the default it will get, ";" and the name.
    const QString key = m_abbrev.isEmpty() ? u';' + m_name : m_abbrev;
    const QStringList others = m_store.clashes(key, m_name);
    if (isClash) *isClash = !others.isEmpty();
    if (others.isEmpty()) return QStringLiteral("What you type in Claude, up to 32 characters. Anything: ;chill, cc, //c");
    return QStringLiteral("Also used by ") + others.join(QStringLiteral(", ")) + QStringLiteral(": the longer or first one wins");
}

std::optional<int> LensEditor::restartableCount() const
{
    if (!m_body.contains(QLatin1String("{n}")) || !m_selected) return std::nullopt;
    const auto object = Json::readObject(LensStore::countersFile());
    if (!object) return std::nullopt;
    const QJsonObject entry = object->value(m_selected->name).toObject();
    const auto n = Json::wholeNumberOf(entry.value(QStringLiteral("n")));
    const QJsonValue at = entry.value(QStringLiteral("at"));
    if (!n || !at.isDouble()) return std::nullopt;
    const double now = double(Time::nowMs()) / 1000.0;
    // The same 300 seconds after which the store starts over by itself. A count of 4 used 100
    // seconds ago can be restarted; after 300 seconds the next number is 1 anyway.
    if (now - at.toDouble() >= 300.0 || *n <= 0) return std::nullopt;
    return int(*n);
}

bool LensEditor::builtInHint() const
{
    return m_selected && m_selected->group == LensStore::builtIn;
}

bool LensEditor::canDelete() const
{
    return m_selected && m_selected->group != LensStore::builtIn;
}

bool LensEditor::canSave() const
{
    // Follows the fallback in save(): with no name, ";cc" is enough as it gives "cc", while "//"
    // gives nothing.
    return m_dirty && (!m_name.isEmpty() || !LensStore::name(m_abbrev).isEmpty());
}

QString LensEditor::typeHint() const
{
    const QString x = m_abbrev.isEmpty() ? abbrevPlaceholder() : m_abbrev;
    return QStringLiteral("Type ") + x + QStringLiteral(" in Claude's message box and it becomes this text. You still press Enter.");
}
