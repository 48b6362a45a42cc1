/*
 * Gives each feature its id, settings key, label and default state. The ids and defaults come from
 * a table indexed by the enum value, while the key and the setting are built on top of the id. The
 * enum's order carries meaning here: it picks the table row, bounds the lite set and drives the
 * list of cases that lookup by id walks through.
 */
#include "app/Feature.h"

#include "app/Flavor.h"
#include "app/Mirel.h"
#include "platform/ModifierFlags.h"

namespace {
// One row per feature: its id, and whether it starts switched on outside and inside edition
// tavlin.
struct FeatureRow {
    const char* id;
    bool onElsewhere;
    bool onInTavlin;
};
// Rows must stand in the order of Feature::Value, because the value is the index. A feature
// inserted in the enum alone would shift the later ones onto their neighbours' ids and defaults.
const FeatureRow featureRows[] = {
    {"capture", true, true},  {"lenses", true, true},   {"commands", true, true},  {"usage", true, false},
    {"history", true, true},  {"sessions", true, true}, {"pin", true, true},       {"makeRoom", true, true},
    {"guide", true, true},    {"voice", true, true},    {"chat", true, true},      {"missions", true, true},
    {"telegram", true, true}, {"phone", false, true},   {"location", true, true},  {"webStatus", false, true},
    {"board", true, true},
};
}  // namespace

QString Feature::id() const
{
    return QString::fromLatin1(featureRows[m_value].id);
}

QString Feature::key() const
{
    // Missions keeps a key of its own; the others follow their id, so phone is stored under
    // "feature.phone". Changing an id therefore also changes the key, and a switch the user has
    // already set would no longer be found.
    return m_value == missions ? QStringLiteral("labs.topics") : QStringLiteral("feature.") + id();
}

SettingKey<bool> Feature::setting() const
{
    // The default travels with the key, so an unset switch reads as the running edition's default.
    return {key(), defaultOn()};
}

QString Feature::label() const
{
    switch (m_value) {
    case capture:
        // The default capture keys, named as the desktop names them.
        return QStringLiteral("Screenshot and draw into Claude (hold your keys, ") +
               ModifierFlags::shown(ModifierFlags::control | ModifierFlags::option) +
               QStringLiteral(" unless you changed them)");
    case lenses: return QStringLiteral("Lenses: the dock row and ;name expansion");
    case commands: return QStringLiteral("Vuzeze Zedireri window");
    case usage: return QStringLiteral("Usage meter");
    case history: return QStringLiteral("Claude History: sessions, prompts, tokens, images");
    case sessions: return QStringLiteral("Session row: New, Search, Window");
    case pin: return QStringLiteral("Pin the dock to Claude's window");
    case makeRoom: return QStringLiteral("Make room: Claude narrows so the open dock fits beside it");
    case guide: return QStringLiteral("Screen guide");
    case voice: return QStringLiteral("Talk to ") + Mirel::name();
    case chat: return QStringLiteral("Chat and agent tiles");
    case missions: return QStringLiteral("Missions: routines, watches and tasks");
    case telegram: return Mirel::name() + QStringLiteral(" on your phone (a Telegram bot that is your Claude on this computer)");
    case phone: return QStringLiteral("Calls with ") + Mirel::name() + QStringLiteral(" from Olvek, the iPhone app");
    case location: return QStringLiteral("Location for agents");
    case webStatus: return QStringLiteral("Web status page");
    case board: return QStringLiteral("Task board: the checklist for your repos and missions");
    }
    return {};
}

bool Feature::defaultOnIn(int flavorNumber) const
{
    // Usage, for example, starts off in tavlin and on in the other editions.
    return flavorNumber == Flavor(Flavor::tavlin).number() ? featureRows[m_value].onInTavlin : featureRows[m_value].onElsewhere;
}

bool Feature::defaultOn() const
{
    return defaultOnIn(Flavor::current().number());
}

bool Feature::vorlit() const
{
    // Relies on the enum's order: capture to makeRoom are in, guide and what follows are out.
    return m_value <= makeRoom;
}

QList<Feature> Feature::allCases()
{
    QList<Feature> all;
    // The bounds name the first and last enumerators, so a feature added after board needs the
    // upper one changed too.
    for (int i = capture; i <= board; ++i) all << Feature(Value(i));
    return all;
}

std::optional<Feature> Feature::fromId(const QString& id)
{
    // The comparison is exact and case-sensitive; an unknown id gives nothing.
    for (Feature f : allCases())
        if (f.id() == id) return f;
    return std::nullopt;
}
