#pragma once
#include "phone/HttpListener.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <memory>

// One accepted connection of an HttpListener: reads until the request is whole,
// has it answered, writes the reply and closes.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(int fd, HttpListener* listener);
    ~HttpConnection() override;

private:
    void readable();
    void writable();
    void received(bool peerDone, bool failed);
    QCoro::Task<> answer(HttpRequest request);
    void send(const QByteArray& bytes);
    void linger();
    void finish();

    int m_fd = -1;
    QPointer<HttpListener> m_listener;
    HttpListener::Route m_route;
    Later::Schedule m_schedule;
    QSocketNotifier m_read;
    QSocketNotifier m_write;
    QByteArray m_buffer;
    QByteArray m_out;
    qsizetype m_sent = 0;
    bool m_headSeen = false;
    bool m_answering = false;
    bool m_lingering = false;
    std::unique_ptr<QObject> m_timer;
};
