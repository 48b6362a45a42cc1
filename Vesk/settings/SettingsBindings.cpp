/*
 * Reads and writes settings through the shared defaults and runs the follow-up a write needs.
 * Setters store the value first and only then bump the labs state or call an effect, so whatever
 * reacts finds the new value. The effects are handed in at construction, with live() supplying the
 * program's own, and an empty function is skipped. The static accessors touch nothing but the
 * defaults and need no instance.
 */
#include "settings/SettingsBindings.h"

#include "agents/AgentStore.h"
#include "agents/RoleSettings.h"
#include "app/Clock.h"
#include "app/Fuel.h"
#include "history/HistorySettings.h"
#include "history/SessionActions.h"
#include "missions/DraftTiles.h"
#include "platform/Defaults.h"
#include "settings/LabsState.h"
#include "voice/VoiceAgent.h"

namespace {
const QString voiceRole = QStringLiteral("voice");
}  // namespace

SettingsBindings::Effects SettingsBindings::live()
{
    Effects e;
    e.refreshStore = [] { AgentStore::shared().refresh(); };
    e.closeVoiceSession = [] { VoiceAgent::shared().closeSession(); };
    // The dock draws itself from the settings once it exists; nothing to tell yet.
    e.redrawDock = [] {};
    return e;
}

// The labs state is kept by reference and must outlive this object; the effects are moved in and
// owned.
SettingsBindings::SettingsBindings(LabsState& labs, Effects effects) : m_labs(labs), m_effects(std::move(effects)) {}

bool SettingsBindings::labs(const QString& key) const
{
    return Defaults::shared().get(SettingKey<bool>{key, false});
}

void SettingsBindings::setLabs(const QString& key, bool on)
{
    Defaults::shared().set(SettingKey<bool>{key, false}, on);
    m_labs.bump();
    if (m_effects.refreshStore) m_effects.refreshStore();
    if (m_effects.redrawDock) m_effects.redrawDock();
}

QString SettingsBindings::modelPick(const QString& role) const
{
    return Defaults::shared().get(RoleSettings::modelKey(role));
}

void SettingsBindings::setModelPick(const QString& role, const QString& model)
{
    Defaults::shared().set(RoleSettings::modelKey(role), model);
    m_labs.bump();
    // Any other role, such as "chat", stops at the bump above.
    if (role == voiceRole && m_effects.closeVoiceSession) m_effects.closeVoiceSession();
}

QString SettingsBindings::fuelUnit()
{
    // The fallback is given here, for a key with nothing stored, instead of relying on the key's
    // own default.
    return Defaults::shared().stored(Fuel::unitKey).value_or(QStringLiteral("tokens"));
}

void SettingsBindings::setFuelUnit(const QString& unit)
{
    Defaults::shared().set(Fuel::unitKey, unit);
}

QString SettingsBindings::clockStyle()
{
    return Defaults::shared().get(Clock::styleKey);
}

void SettingsBindings::setClockStyle(const QString& style)
{
    Defaults::shared().set(Clock::styleKey, style);
    // A clock change re-reads the store, but neither bumps the labs state nor redraws the dock as
    // setLabs does.
    if (m_effects.refreshStore) m_effects.refreshStore();
}

bool SettingsBindings::sessionsOpen() { return Defaults::shared().get(HistorySettings::sessionsOpen); }
void SettingsBindings::setSessionsOpen(bool on) { Defaults::shared().set(HistorySettings::sessionsOpen, on); }
bool SettingsBindings::rosterNotes() { return Defaults::shared().get(DraftTiles::notesKey); }
void SettingsBindings::setRosterNotes(bool on) { Defaults::shared().set(DraftTiles::notesKey, on); }
bool SettingsBindings::devTools() { return Defaults::shared().get(SessionActions::devTools); }
void SettingsBindings::setDevTools(bool on) { Defaults::shared().set(SessionActions::devTools, on); }
