#pragma once
#include "base/Later.h"
#include "phone/HttpRequest.h"
#include "phone/PhoneCallAudio.h"
#include "phone/PhoneCallGreet.h"
#include "phone/PhoneCallSide.h"
#include "phone/PhoneCallState.h"
#include "phone/PhoneCallTurns.h"
#include "voice/LiveSessionDelegate.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AgentStore;
class LiveSession;

// A call from the phone: one long-lived live engine session of kind "phone",
// the turns of the conversation with their sentences and audio, the notes for
// the next prompt, the phone's location, the keep-awake hold, and the phone's
// short requests under "/talk/". Everything runs on the main thread; the
// background jobs (speech, transcription) keep their order by waiting for the
// job before them. The live one is `PhoneCall::shared()`.
class PhoneCall : public QObject,
                  public PhoneCallSide,
                  private PhoneCallState,
                  private PhoneCallGreet::Call,
                  private PhoneCallAudio::Call,
                  private PhoneCallTurns::Call {
    Q_OBJECT
public:
    using Turn = PhoneCallState::Turn;

    // What the call uses of the rest of the program; tests hand in doubles.
    struct Parts {
        Later::Schedule schedule;
        std::function<QCoro::Task<QStringList>(QString text)> render;   // WAV files, in order
        std::function<QCoro::Task<QString>(QString file)> transcribe;   // empty when nothing was heard
        std::function<void()> refreshLocation;                          // this computer's own location
        std::function<bool()> locationOff;                              // the policy switched `location` off
        std::function<AgentStore&()> store;
        std::function<int(int count)> pick;                             // a random index below `count`
        static Parts live();
    };

    explicit PhoneCall(Parts parts, QObject* parent = nullptr);
    ~PhoneCall() override;

    // The call of this process, made on first use.
    static PhoneCall& shared();

    // What the phone interface asks of the call.
    bool turnInProgress() const override { return current.has_value(); }
    bool holdsAwake() const override { return awake != 0; }
    void setCallReason(std::optional<QString> reason) override { callReason = std::move(reason); }

    // The call's state as it stands; a test arranges it through `stateForTesting`.
    const PhoneCallState& state() const { return *this; }
    PhoneCallState& stateForTesting() { return *this; }

    // --- the session ---
    void startCall() override;
    void endCall() override;
    void warm(std::optional<QString> model = std::nullopt);
    void ask(const QString& text, const QString& turn, const std::optional<QString>& model, bool phrase,
             const std::optional<QString>& language, bool onPhone) override;
    void interrupt() override;
    void toolsChanged();
    void keepAwake();
    void releaseAwake() override;
    void logTiming(const QString& turn) override;
    // The replies' audio, the backchannel clip and the phone's audio heard.
    PhoneCallAudio& audio() { return m_audio; }

    // --- context ---
    void forgetWhere(double seconds) override;
    void placeName(double lat, double lon) override;
    std::optional<QString> whereNote() const;

    // --- the phone's requests ---
    QCoro::Task<HttpReply> handle(QString method, QString path, QMap<QString, QString> query,
                                  QByteArray body) override;

    // How long a reply's audio is kept for the phone, and a quiet call holds the computer awake.
    static constexpr int audioSeconds = 600;
    static constexpr int idleSeconds = 300;

private:
    class Relay;

    // Registers a file under a fresh name and forgets it (deleting the file) after audioSeconds.
    QString keepAudio(const QString& file) override;
    QCoro::Task<QStringList> render(QString text) override { return m_parts.render(std::move(text)); }
    int pick(int count) override { return m_parts.pick(count); }
    bool locationOff() override { return m_parts.locationOff(); }
    AgentStore& store() override { return m_parts.store(); }

    Parts m_parts;
    std::unique_ptr<Relay> m_relay;
    std::unique_ptr<QObject> m_idleTimer;
    std::unique_ptr<QObject> m_forgetting;
    QMap<QString, std::shared_ptr<QObject>> m_expiring;  // audio name → its removal
    PhoneCallGreet m_greet{*this, *this};                 // the greeting, where, note, trace
    PhoneCallAudio m_audio{*this, *this, m_parts.transcribe};
    PhoneCallTurns m_turns{*this, *this, m_audio, m_parts.schedule};  // turn, chunk, poll, audio
};
