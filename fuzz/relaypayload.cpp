// The plaintext inside an opened envelope: head length, JSON head, body; then
// the route path, its query and the bearer token taken from the head.
#include "Target.h"

#include "phone/RelayFrame.h"
#include "phone/RelaySeen.h"

#include <QHash>
#include <QJsonObject>

namespace {

void one(const QByteArray& input)
{
    // The same bytes as the list of handled requests a restart reads back.
    const QHash<QByteArray, qint64> seen = RelaySeen::parse(input);
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        if (it.key().size() != 32 || it.value() < 0) __builtin_trap();
    const auto request = RelayFrame::parsePayload(input);
    // The path and headers are read also from heads that fail the request checks.
    const QString text = QString::fromUtf8(input);
    (void)RelayFrame::route(text);
    if (!request) return;
    const RelayFrame::Route route = RelayFrame::route(request->path);
    (void)route.query.value(route.path);
    (void)RelayFrame::bearer(request->head);
    (void)RelayFrame::payload(request->head, request->body);
}

QList<QByteArray> seeds()
{
    auto p = [](const QJsonObject& head, const QByteArray& body) { return RelayFrame::payload(head, body); };
    return {
        {},
        p({{"t", "req"}, {"method", "GET"}, {"path", "/olvek/hello"}}, {}),
        p({{"t", "req"}, {"method", "POST"}, {"path", "/olvek/pair?code=a%20b&code=c&plus=1+2&empty"}}, R"({"code":"x"})"),
        p({{"t", "req"}, {"method", "DELETE"}, {"path", "/olvek/device"},
           {"headers", QJsonObject{{"AUTHORIZATION", "bEaReR token \t"}, {"x", "y"}}}},
          {}),
        p({{"t", "req"}, {"method", "GET"}, {"path", "http://h:1/a%zz?%=%&&="}, {"headers", QJsonObject{{"a", 1}}}}, "b"),
        p({{"t", "res"}}, {}),
        QByteArray("\xff\xff\xff\xff{}", 6),
        QByteArray("\x00\x00\x00\x00", 4),
    };
}

QList<QByteArray> words()
{
    return {"\"t\"", "\"req\"", "\"method\"", "\"path\"", "\"headers\"", "\"authorization\"", "Bearer ", "bearer\t",
            "?", "&", "=", "%", "%2", "%C3%A9", "+", "#", "://", "\x00\x00\x00\x20", "\x7f\xff\xff\xff"};
}

}  // namespace

const RegisteredTarget registered{Target{"relaypayload", nullptr, one, nullptr, seeds, words}};
