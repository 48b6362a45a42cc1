#pragma once
#include "phone/PhoneCallState.h"
#include "phone/PhoneJob.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AgentStore;
struct Run;

// The call's audio both ways: each streamed sentence of a reply rendered in
// order, the end of a turn, the "Mm-hm." clip, and the phone's audio heard,
// one transcription after another.
class PhoneCallAudio : public QObject {
public:
    // What the audio asks of the call it belongs to.
    class Call {
    public:
        virtual ~Call() = default;
        // WAV files of the text, in order.
        virtual QCoro::Task<QStringList> render(QString text) = 0;
        // Registers an audio file under a fresh name, forgotten after a while.
        virtual QString keepAudio(const QString& file) = 0;
        virtual AgentStore& store() = 0;
    };

    // What a WAV file says, empty when nothing was heard.
    using Transcribe = std::function<QCoro::Task<QString>(QString file)>;

    // `transcribe` is kept by each transcription, which may outlive the call.
    PhoneCallAudio(Call& call, PhoneCallState& state, Transcribe transcribe);

    // What the session says: a sentence of the current turn, and its end.
    void spoke(const QString& sentence);
    void finished(const QString& run, const std::optional<QString>& sessionID, bool ok);
    // Renders the "Mm-hm." clip, unless one is there by the time it is made.
    void makeBackchannel();
    // The text heard in a WAV file's bytes; one at a time, in the order asked.
    QCoro::Task<QString> transcribe(QByteArray audio);
    // Hears one piece of an utterance after the piece before it (`previous`).
    QCoro::Task<> pieceJob(std::optional<PhoneJob> previous, PhoneJob mine, QString utt, int seq, QByteArray audio);
    // The engine's own short error for a failed run, from its meta.json.
    static std::optional<QString> failure(const std::optional<Run>& run);

private:
    QCoro::Task<> renderJob(std::optional<PhoneJob> previous, PhoneJob mine, QString sentence, QString turn);
    QCoro::Task<> finishJob(std::optional<PhoneJob> rendering, bool ok, QString turn, std::optional<QString> problem);
    QCoro::Task<> backchannelJob();
    std::optional<Run> findRun(const QString& id);

    Call& m_call;
    PhoneCallState& m_state;
    Transcribe m_transcribe;
    std::optional<PhoneJob> m_render;
    std::optional<PhoneJob> m_hearing;
};
