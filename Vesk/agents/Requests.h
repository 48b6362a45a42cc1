#pragma once
#include "agents/Agent.h"
#include "agents/Conversation.h"
#include "agents/EngineLauncher.h"
#include "agents/PendingImage.h"
#include "agents/RunTable.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// The runs other parts of the program ask the store to start: questions,
// follow-ups, chats about a mission, stop and pull, and the screenshot that
// waits for the next message to the assistant. Each request hands its argument
// list to the launcher; its `started` callback gets the run id, or nothing when
// no run was started (also when the request returns early), so no caller
// reports a request that never ran as started.
class Requests : public QObject {
    Q_OBJECT
public:
    using Started = EngineLauncher::Started;

    Requests(EngineLauncher& launcher, const RunTable& runs, QObject* parent = nullptr);

    // A question to the agent as a new run, with the screenshot waiting for it.
    void ask(const Agent& agent, const QString& text, Started started = {});
    // Continues a conversation from its newest turn that has a Claude session.
    // False when no turn has one: nothing was handed to the engine.
    bool follow(const Conversation& conversation, const QString& text, Started started = {});
    // A new chat about a mission, with its lead's three newest reports as context.
    // False when the context could not be written: nothing was handed to the engine.
    bool chatAbout(const Agent& agent, const QString& text, Started started = {});
    // Asks the engine to end the agent's working run; the store is re-read after.
    void stop(const Agent& agent, Started started = {});
    // Runs a mission now.
    void pull(const Agent& agent, Started started = {});
    // Keeps a screenshot for the next message to the assistant ("chat", else the
    // first of `agents`) and asks for the hub to show that agent.
    void attach(const QList<Agent>& agents, const QByteArray& png);
    // Asks the assistant ("chat", else the first of `agents`) about a capture.
    void askAbout(const QList<Agent>& agents, const QByteArray& png, const QString& question, Started started = {});

    // The arguments that hand the waiting screenshot over: ["--image", <file>]
    // when it waits for the addressee (the agent, else the agent whose run folder
    // `dir` is), which then no longer waits; else nothing.
    QStringList imageArgs(const std::optional<Agent>& agent, const QString& dir = {});

    const std::optional<PendingImage>& pendingImage() const { return m_pendingImage; }
    void setPendingImage(const std::optional<PendingImage>& image);  // emits only on a change
    int newChatRequest() const { return m_newChatRequest; }

    // The context of a chat about a mission: its name and the given reports' results.
    static QString missionContext(const QString& name, const QList<Run>& reports);
    // The agent a capture goes to: "chat", else the first; nothing without agents.
    static std::optional<Agent> assistant(const QList<Agent>& agents);

Q_SIGNALS:
    void pendingImageChanged();
    void newChatRequestChanged();
    // The hub window is to show this agent (a screenshot waits for it).
    void showInHub(const Agent& agent);
    // A request changed what the folders hold: the store re-reads them.
    void refreshWanted();

private:
    void launch(const QStringList& args, Started started);

    EngineLauncher& m_launcher;
    const RunTable& m_runs;
    std::optional<PendingImage> m_pendingImage;
    int m_newChatRequest = 0;
};
