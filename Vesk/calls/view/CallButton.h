#pragma once
#include "teamchat/ChatID.h"

#include <QToolButton>

class AgentCall;
class AgentStore;
class QMenu;

// The phone button in a chat's header: an audio or a video call with the chat's
// agent, person or group. It is gone while a call runs for its own chat, where
// the call bar takes over.
class CallButton : public QToolButton {
    Q_OBJECT
public:
    CallButton(const ChatID& id, const QString& title, AgentStore& store, AgentCall& call, QWidget* parent = nullptr);

    static QString tip(const QString& title);
    void setTitle(const QString& title);
    // Whether the chat can be called at all; the button shows only then.
    void setCallable(bool callable);
    QMenu* choices() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    ChatID m_id;
    AgentStore& m_store;
    AgentCall& m_call;
    QMenu* m_menu;
    bool m_callable = true;
};
