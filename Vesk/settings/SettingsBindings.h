#pragma once
#include <QString>
#include <functional>

class LabsState;

// The settings window's reads and writes of settings that no model keeps, with
// what each write sets off. Main thread only.
class SettingsBindings {
public:
    // What writes set off, outside the settings themselves.
    struct Effects {
        std::function<void()> refreshStore;       // the agent store reads the data folder again
        std::function<void()> closeVoiceSession;  // the voice agent's live session ends
        std::function<void()> redrawDock;         // the live dock, when there is one, draws again
    };
    // The program's own: the shared store and voice agent.
    static Effects live();

    SettingsBindings(LabsState& labs, Effects effects);

    // A labs switch ("labs.circleAsk", "labs.chief"): absent reads off. A write
    // bumps the labs state, re-reads the store and redraws the dock.
    bool labs(const QString& key) const;
    void setLabs(const QString& key, bool on);

    // "model.<role>", empty when absent. A write stores even an empty text and
    // bumps the labs state; for "voice" it closes the voice session every time,
    // so the next spoken question starts on the new model.
    QString modelPick(const QString& role) const;
    void setModelPick(const QString& role, const QString& model);

    // The General pane's own settings.
    static QString fuelUnit();  // "tokens" when absent
    static void setFuelUnit(const QString& unit);
    static QString clockStyle();  // "system" when absent
    void setClockStyle(const QString& style);  // and the store re-reads
    static bool sessionsOpen();  // a value that is not a Boolean reads as on
    static void setSessionsOpen(bool on);
    static bool rosterNotes();
    static void setRosterNotes(bool on);
    static bool devTools();
    static void setDevTools(bool on);

private:
    LabsState& m_labs;
    Effects m_effects;
};
