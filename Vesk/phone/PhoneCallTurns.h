#pragma once
#include "base/Later.h"
#include "phone/HttpRequest.h"
#include "phone/PhoneCallState.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class PhoneCallAudio;

// The phone's requests in the turn cycle: a heard turn, pieces of an utterance
// heard while the user still speaks, the poll for the reply, and its audio.
class PhoneCallTurns : public QObject {
public:
    // What the requests ask of the call they belong to.
    class Call {
    public:
        virtual ~Call() = default;
        // Cuts the turn in progress short.
        virtual void interrupt() = 0;
        // Sends a heard turn to the session.
        virtual void ask(const QString& text, const QString& turn, const std::optional<QString>& model, bool phrase,
                         const std::optional<QString>& language, bool onPhone) = 0;
        virtual void logTiming(const QString& turn) = 0;
    };

    PhoneCallTurns(Call& call, PhoneCallState& state, PhoneCallAudio& audio, const Later::Schedule& schedule);

    QCoro::Task<HttpReply> turn(QMap<QString, QString> query, QByteArray body);
    HttpReply chunk(const QMap<QString, QString>& query, const QByteArray& body);
    QCoro::Task<HttpReply> poll(QMap<QString, QString> query);
    HttpReply audio(const QString& path);

    // Bounds on the pieces the phone may leave waiting.
    static constexpr int utterancesWaiting = 16;
    static constexpr int piecesPerUtterance = 64;
    static constexpr int pieceSeconds = 120;

private:
    void dropStalePieces();
    void forgetUtterance(const QString& utt);

    Call& m_call;
    PhoneCallState& m_state;
    PhoneCallAudio& m_audio;
    const Later::Schedule& m_schedule;
    QMap<QString, QSet<int>> m_pieceSeqs;  // pieces announced per utterance
};
