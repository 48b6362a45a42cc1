#pragma once
#include "teamchat/ChatID.h"

#include <QTimer>
#include <QToolButton>

class AgentCall;
class AgentStore;
class QLabel;
class QMenu;

// The phone button in a chat's header: an audio or a video call with the chat's
// agent, person or group. It is gone while a call runs for its own chat, where
// the call bar takes over. When a call of its chat cannot start or has to stop,
// it says why in a note under itself.
class CallButton : public QToolButton {
    Q_OBJECT
public:
    CallButton(const ChatID& id, const QString& title, AgentStore& store, AgentCall& call, QWidget* parent = nullptr);

    static QString tip(const QString& title);
    void setTitle(const QString& title);
    // Whether the chat can be called at all; the button shows only then.
    void setCallable(bool callable);
    QMenu* choices() const { return m_menu; }
    // The note that says why the last call failed; a click on it or the next call takes it away.
    QLabel* note() const { return m_note; }
    static constexpr int noteMs = 20000;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void showProblem(const ChatID& chat, const QString& problem);

    ChatID m_id;
    AgentStore& m_store;
    AgentCall& m_call;
    QMenu* m_menu;
    QLabel* m_note;
    QTimer m_noteTime;
    bool m_callable = true;
};
