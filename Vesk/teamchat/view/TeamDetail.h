#pragma once
#include "agents/Person.h"
#include "teamchat/TeamChatState.h"

#include <QWidget>
#include <optional>

class AgentStore;
class People;
class PersonForm;
class QLabel;
class QStackedLayout;
class TeamThread;
class Voice;

// The window's right-hand side: the selected chat's thread (with the profile
// pane over its trailing edge), the new-chat and group panes, the person form,
// or a hint to select a chat. What it shows follows the state's pane and
// selection at once; it keeps nothing of its own. The profile and the two
// panes come from the installed `TeamChatParts`.
class TeamDetail : public QWidget {
    Q_OBJECT
public:
    static constexpr int profileWidth = 340;

    // The person form's cancel: back to the profile when an existing person was
    // being edited, else to the thread.
    static void cancel(TeamChatState& state, const People& people);
    // The person form's done, given what it saved (nothing on Escape).
    static void done(const std::optional<Person>& saved, TeamChatState& state, const People& people);
    // The new-chat pane's pick for a person just made: their first mission's
    // member, else the person alone.
    static QString pickFor(const Person& person, const People& people);
    // The pane's name where its own view is still to come; empty for the others.
    static QString placeholderText(TeamChatState::Pane pane);

    TeamDetail(AgentStore& store, TeamChatState& state, Voice& voice, People& people, QWidget* parent = nullptr);

    TeamThread* thread() const { return m_thread; }
    QLabel* emptyLabel() const { return m_empty; }
    QWidget* profilePane() const { return m_profile; }
    QWidget* profile() const { return m_profilePane; }
    PersonForm* personForm() const { return m_form; }
    QWidget* addMembers() const { return m_addMembers; }
    QWidget* nameGroup() const { return m_nameGroup; }
    QWidget* current() const;

private:
    void follow();
    void place();
    bool eventFilter(QObject* watched, QEvent* event) override;

    AgentStore& m_store;
    TeamChatState& m_state;
    Voice& m_voice;
    People& m_people;
    QStackedLayout* m_stack;
    QWidget* m_emptyPage;
    QLabel* m_empty;
    QWidget* m_chatPage;
    TeamThread* m_thread = nullptr;
    QWidget* m_profile;
    QWidget* m_profilePane;
    bool m_profileOpen = false;
    PersonForm* m_form = nullptr;
    QWidget* m_addMembers = nullptr;
    QWidget* m_nameGroup = nullptr;
    std::optional<QString> m_formFor;  // the identity the form was built for
    bool m_formBuilt = false;
};
