// Binary messages from the relay: the frame parser, then reassembly of what it
// accepts, as a message's chunks arrive in any order, repeated or stray.
#include "Target.h"

#include "phone/RelayFrame.h"
#include "phone/RelaySeen.h"

#include <QDir>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

void one(const QByteArray& input)
{
    static RelayFrame::Reassembly parts;
    // The replay window: a message whole a second time is never handled again.
    static RelaySeen seen(QDir::homePath() + QStringLiteral("/olvek/dezuredadur-seen.txt"));
    const auto frame = RelayFrame::parse(input);
    if (!frame) return;
    if (const auto joined = parts.add(*frame)) {
        const QString key = frame->from + QLatin1Char('|') + frame->id;
        const bool before = seen.contains(key);
        if (seen.add(key) == before || !seen.contains(key)) __builtin_trap();
    }
    if (parts.bytes() > RelayFrame::Reassembly::maxTotalBytes) __builtin_trap();
    // A frame the computer would send back for what it read.
    (void)RelayFrame::cut(frame->chunk, frame->from, frame->id);
}

namespace {
QByteArray frame(const QByteArray& header, const QByteArray& chunk)
{
    return QByteArray(1, char(header.size() >> 8)) + QByteArray(1, char(header.size() & 0xff)) + header + chunk;
}
}  // namespace

QList<QByteArray> seeds()
{
    return {
        {},
        frame(R"({"from":"AAAA","id":"m1","seq":0,"last":true,"key":"a2V5"})", "sealed bytes"),
        frame(R"({"from":"AAAA","id":"m2","seq":0})", "first"),
        frame(R"({"from":"AAAA","id":"m2","seq":1,"last":true})", "second"),
        frame(R"({"from":"AAAA","id":"m3","seq":2,"last":true})", ""),
        frame(R"({"from":"AAAA","id":"m4","seq":-1,"last":true})", "x"),
        frame(R"({"from":"","id":"","seq":1e300,"last":1})", "x"),
        frame(R"({"from":"AAAA","id":"m5","seq":4294967296,"last":false})", QByteArray(300, 'c')),
        QByteArray("\xff\xff{}", 4),
        QByteArray("\x00\x00", 2),
    };
}

QList<QByteArray> words()
{
    return {"\"from\"", "\"id\"", "\"seq\"", "\"last\"", "\"key\"", "true", "-1", "0", "1", "65535", "4096",
            "9007199254740993", "1.5", "\x00\x10", "\xff\xff"};
}

}  // namespace

const RegisteredTarget registered{Target{"relayframe", nullptr, one, nullptr, seeds, words}};
