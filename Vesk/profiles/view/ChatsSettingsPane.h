#pragma once
#include <QWidget>

class AboutYou;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TeamChatState;
class ToggleSwitch;

// The "Chats" pane of the settings window: the note about the user that every
// agent reads (saved at every edit), the chat list's and the reactions' looks
// (the team chat state's), the dock's floating icon and a way into team chat.
// The pane owns its AboutYou, so the note is read once, when the pane is made.
class ChatsSettingsPane : public QWidget {
    Q_OBJECT
public:
    // The settings window passes the shared state, TeamChat::state().
    explicit ChatsSettingsPane(TeamChatState& state, QWidget* parent = nullptr);

    AboutYou& about() const { return *m_about; }
    QPlainTextEdit* aboutEditor() const { return m_editor; }
    QComboBox* listPicker() const { return m_list; }
    QComboBox* reactionsPicker() const { return m_reactions; }
    ToggleSwitch* floatingIcon() const { return m_floating; }
    QPushButton* openButton() const { return m_open; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void syncStyles();
    void syncFloating();
    void editorChanged();

    TeamChatState& m_state;
    AboutYou* m_about;
    QPlainTextEdit* m_editor;
    QComboBox* m_list;
    QComboBox* m_reactions;
    ToggleSwitch* m_floating;
    QPushButton* m_open;
};
