#pragma once
#include "agents/Agent.h"
#include "agents/Mission.h"
#include "missions/MissionDraft.h"

#include <QObject>
#include <functional>

class AgentStore;
class MissionHost;
class People;

// One open quick edit of a saved mission: the draft, the Active switch and the
// mission as the draft first converts, so an untouched edit compares equal.
// It commits once, whenever its pop-over goes away; there is no Cancel.
class QuickEditModel : public QObject {
    Q_OBJECT
public:
    // Which rows of "when it runs" a draft shows.
    struct Rows {
        bool runs = false;     // a task: "Runs"
        bool startAt = false;
        bool repeat = false;
        bool every = false;
        bool at = false;
        bool on = false;
        bool endRepeat = false;
        bool endAt = false;
        bool until = false;
        bool operator==(const Rows&) const = default;
    };
    static Rows rows(const MissionDraft& draft);
    static QString activeNote(bool active);
    static QString footer();

    QuickEditModel(const Agent& agent, bool active, QObject* parent = nullptr);

    const Agent& agent() const { return m_agent; }
    const MissionDraft& d() const { return m_d; }
    void edit(const std::function<void(MissionDraft&)>& change);
    bool active() const { return m_active; }
    void setActive(bool on);
    const Mission& baseline() const { return m_baseline; }
    bool committed() const { return m_committed; }

    // Saves the changed mission in place (state kept, no pull), then pauses or
    // resumes it when the switch and the `done` marker disagree. Only the first
    // call does anything. An emptied title keeps the saved title, not the edits' loss.
    void commit(AgentStore& store);
    // "More options…": closes the quick edit and opens the full form on this
    // draft, changes included, so the form's Save keeps what the commit saved.
    void moreOptions(MissionHost& host, const People& people);

Q_SIGNALS:
    void changed();

private:
    Agent m_agent;
    MissionDraft m_d;
    bool m_active;
    Mission m_baseline;
    bool m_committed = false;
};
