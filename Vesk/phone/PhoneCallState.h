#pragma once
#include "phone/PhoneJob.h"
#include "phone/PhoneWhere.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class LiveSession;

// What a phone call holds between the phone's requests: the turns with their
// audio, the pieces of what the user is saying, the session, the notes for
// the next prompt and the phone's whereabouts. Only `PhoneCall` changes it.
struct PhoneCallState {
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
};
