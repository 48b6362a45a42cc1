#pragma once
#include "voice/LiveSessionDelegate.h"
#include "voice/SpokenText.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Proc;

// One long conversation with an agent: the engine's `live` process, a JSON line
// per user turn in, a stream of JSON events out, each answer handed to the owner
// piece by piece as it streams. The owner keeps the shared pointer; the process's
// handlers keep the session too, until the process has ended.
class LiveSession : public QObject, public std::enable_shared_from_this<LiveSession> {
    Q_OBJECT
public:
    struct Setup {
        QString kind;   // "voice", "dm", "telegram", "phone": in --kind, the prompt file's name, the log
        QString prompt; // the system prompt
        std::optional<QString> model;
        std::optional<QString> effort;
        std::optional<QString> resume;  // an engine session to continue
        bool fillers = false;
        std::optional<QString> person;
        QString home;   // the agent home folder, such as "chat"
    };

    // Starts the engine at once. Never fails to return a session: one whose
    // process did not start is not alive. A delegate that is a QObject is held
    // weakly; any other must outlive the session.
    static std::shared_ptr<LiveSession> start(const Setup& setup, LiveSessionDelegate* delegate);
    ~LiveSession() override;

    void send(const QString& text, const QString& language, const QString& recognizer,
              const std::optional<QString>& note = std::nullopt, const std::optional<QString>& image = std::nullopt,
              const std::optional<QString>& camera = std::nullopt);
    // The user talked over the answer: mute the rest and leave the engine a cut file.
    void interrupt(const QString& heard);
    void close();

    bool alive() const { return m_alive; }
    std::optional<QString> modelName() const { return m_setup.model; }
    QString heardLanguage() const { return m_heardLanguage; }
    bool firstPhrase() const { return m_spoken.firstPhrase; }
    void setFirstPhrase(bool on) { m_spoken.firstPhrase = on; }
    QString promptPath() const { return m_promptPath; }

    // The engine's arguments after the program.
    static QStringList arguments(const Setup& setup, const QString& promptPath);
    static std::optional<qsizetype> phraseEnd(QStringView text) { return SpokenText::phraseEnd(text); }
    static std::optional<qsizetype> sentenceEnd(QStringView text) { return SpokenText::sentenceEnd(text); }
    static QString filler(const QString& tool, int nth, const QString& lang);

    // Standard output as it arrives; whole lines are handled, the rest waits.
    void received(const QString& text);

private:
    LiveSession(const Setup& setup, LiveSessionDelegate* delegate);
    void launch();
    void handle(const QJsonObject& event);
    void markCut(const std::optional<QString>& turn, const QString& heard);
    void flush(bool final);
    void exited(bool started, const QString& error);
    void removePrompt();
    void reportFailedTurn();
    LiveSessionDelegate* delegate() const;

    Setup m_setup;
    QPointer<Proc> m_proc;
    QString m_promptPath;
    QString m_buffer;
    SpokenText m_spoken;  // the answer not handed over yet; turn, muted, firstPhrase, spokeFirst
    // Turns sent whose end has not come yet. A count, not a flag: a second turn
    // sent while the first streams must still fail if the engine dies under it.
    int m_waiting = 0;
    int m_toolCalls = 0;
    std::optional<QString> m_sessionID;
    LiveSessionDelegate* m_delegate;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    QString m_heardLanguage = QStringLiteral("en");
    bool m_alive = false;
    bool m_muteNext = false;
    QString m_pendingCut;
    std::optional<QString> m_lastTurn;
};
