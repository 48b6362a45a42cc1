#pragma once
#include "base/Later.h"
#include "phone/HttpRequest.h"
#include "phone/PhoneJob.h"
#include "phone/PhoneWhere.h"
#include "voice/LiveSessionDelegate.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AgentStore;
class LiveSession;
struct PhoneHooks;
struct Run;

// A call from the phone: one long-lived live engine session of kind "phone",
// the turns of the conversation with their sentences and audio, the notes for
// the next prompt, the phone's location, the keep-awake hold, and the phone's
// short requests under "/talk/". Everything runs on the main thread; the
// background jobs (speech, transcription) keep their order by waiting for the
// job before them. The live one is `PhoneTalk::shared()`.
class PhoneCall : public QObject {
    Q_OBJECT
public:
    // One exchange of the conversation.
    struct Turn {
        QString heard;            // empty for the greeting
        QStringList sentences;    // one per audio piece; later pieces of one sentence are empty texts
        QStringList audio;        // names in `files`, parallel; empty where no audio was made
        bool done = false;
        bool end = false;         // the assistant hangs up after this reply
        int played = 0;           // one more than the highest audio index the phone fetched
        double said = 0;          // when the user began, on the phone's clock; 0 unknown
        QMap<QString, QDateTime> t;  // "received", "heard", "text", "voiced", "played"
    };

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

    // Fills the call side's members of the phone interface's hooks, each
    // reaching the call (`PhoneTalk::shared()` unless given) only when used.
    static void fillHooks(PhoneHooks& hooks, std::function<PhoneCall&()> call = {});

    // --- the session ---
    void startCall();
    void warm(std::optional<QString> model = std::nullopt);
    void ask(const QString& text, const QString& turn, const std::optional<QString>& model, bool phrase,
             const std::optional<QString>& language, bool onPhone);
    void spoke(const QString& sentence);
    void finished(const QString& run, const std::optional<QString>& sessionID, bool ok);
    void interrupt();
    void toolsChanged();
    void keepAwake();
    void releaseAwake();
    void logTiming(const QString& turn);
    // The engine's own short error for a failed run, from its meta.json.
    static std::optional<QString> failure(const std::optional<Run>& run);
    // A compact JSON reply, 200 "application/json".
    static HttpReply json(const QJsonObject& object);

    // --- context ---
    void forgetWhere(double seconds);
    void placeName(double lat, double lon);
    std::optional<QString> whereNote() const;
    void makeBackchannel();
    // The text heard in a WAV file's bytes; one at a time, in the order asked.
    QCoro::Task<QString> transcribe(QByteArray audio);

    // --- the phone's requests ---
    QCoro::Task<HttpReply> handle(QString method, QString path, QMap<QString, QString> query, QByteArray body);

    // Bounds on what the phone may leave waiting.
    static constexpr int utterancesWaiting = 16;
    static constexpr int piecesPerUtterance = 64;
    static constexpr int pieceSeconds = 120;
    static constexpr int audioSeconds = 600;
    static constexpr int idleSeconds = 300;

    // The call's state (read by the phone interface and the tests).
    std::optional<QString> cutOff;
    std::optional<QString> greeted;
    std::optional<QString> callReason;
    std::optional<PhoneTalk::Where> phoneAt;
    std::optional<PhoneTalk::Lookup> geocodedAt;
    QMap<QString, QMap<int, QString>> pieces;
    QMap<QString, PhoneJob> pieceWork;
    QMap<QString, QDateTime> pieceAt;  // the last piece of each utterance
    QMap<QString, Turn> turns;
    QMap<QString, QString> files;
    std::shared_ptr<LiveSession> session;
    std::optional<QString> sessionID;
    std::optional<QString> current;
    std::optional<QString> latest;
    quint32 awake = 0;
    std::optional<QString> warmModel;
    std::optional<QString> backchannel;
    QSet<QString> backchanneled;
    QString traceSince;

private:
    class Relay;

    QCoro::Task<> renderJob(std::optional<PhoneJob> previous, PhoneJob mine, QString sentence, QString turn);
    QCoro::Task<> finishJob(std::optional<PhoneJob> rendering, bool ok, QString turn, std::optional<QString> problem);
    QCoro::Task<> backchannelJob();
    QCoro::Task<> pieceJob(std::optional<PhoneJob> previous, PhoneJob mine, QString utt, int seq, QByteArray audio);
    // Registers a file under a fresh name and forgets it (deleting the file) after audioSeconds.
    QString keepAudio(const QString& file);
    std::optional<Run> findRun(const QString& id);
    void dropStalePieces();
    void forgetUtterance(const QString& utt);

    QCoro::Task<HttpReply> turnRoute(QMap<QString, QString> query, QByteArray body);
    HttpReply chunkRoute(const QMap<QString, QString>& query, const QByteArray& body);
    QCoro::Task<HttpReply> pollRoute(QMap<QString, QString> query);
    HttpReply audioRoute(const QString& path);
    QCoro::Task<HttpReply> greetRoute();
    HttpReply whereRoute(const QByteArray& body);
    HttpReply noteRoute(const QByteArray& body);
    HttpReply traceRoute() const;

    Parts m_parts;
    std::unique_ptr<Relay> m_relay;
    std::optional<PhoneJob> m_render;
    std::optional<PhoneJob> m_hearing;
    std::unique_ptr<QObject> m_idleTimer;
    std::unique_ptr<QObject> m_forgetting;
    QMap<QString, std::shared_ptr<QObject>> m_expiring;  // audio name → its removal
    QMap<QString, QSet<int>> m_pieceSeqs;                 // pieces announced per utterance
};

namespace PhoneTalk {
// The call of this process, made on first use.
PhoneCall& shared();
}
