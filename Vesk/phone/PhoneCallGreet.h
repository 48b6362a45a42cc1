#pragma once
#include "phone/HttpRequest.h"
#include "phone/PhoneCallState.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

// The call's requests outside the turn cycle: the greeting, the phone's
// location, a note for the trace, and the trace itself.
class PhoneCallGreet : public QObject {
public:
    // What the requests ask of the call they belong to.
    class Call {
    public:
        virtual ~Call() = default;
        // WAV files of the text, in order.
        virtual QCoro::Task<QStringList> render(QString text) = 0;
        // A random index below `count`.
        virtual int pick(int count) = 0;
        // The policy switched `location` off.
        virtual bool locationOff() = 0;
        // Registers an audio file under a fresh name, forgotten after a while.
        virtual QString keepAudio(const QString& file) = 0;
        virtual void forgetWhere(double seconds) = 0;
        virtual void placeName(double lat, double lon) = 0;
    };

    PhoneCallGreet(Call& call, PhoneCallState& state);

    QCoro::Task<HttpReply> greet();
    HttpReply where(const QByteArray& body);
    HttpReply note(const QByteArray& body);
    HttpReply trace() const;

private:
    Call& m_call;
    PhoneCallState& m_state;
};
