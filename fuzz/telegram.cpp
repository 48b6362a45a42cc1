// getUpdates replies as the Bot API might send them (messages, rating taps and
// Business updates), through the dispatch and the
// message handler, the owner's commands and the file downloads. No token is set,
// so nothing reaches the network, and no engine root, so no engine is started.
#include "Target.h"

#include "base/Json.h"
#include "telegram/Bridge.h"

#include <QCoreApplication>
#include <memory>

namespace {

namespace {
// Null until the first input and then kept from one input to the next, so what an input does can
// depend on the ones before it.
std::unique_ptr<Telegram::Bridge> bridge;
// Counts inputs that found a bridge already there, whether or not they parse: the first input
// makes the bridge without counting, so the 501st brings this to 500 and replaces it. The new
// bridge is built before the old one is destroyed.
int handled = 0;
}  // namespace

// Runs before any bridge exists, since one() makes the first, so no bridge is ever built with the
// variable set.
void setUp()
{
    qunsetenv("VESK_ROOT");
}

// The bridge goes first, because its destruction may leave objects waiting in deleteLater().
// Sending those events by hand deletes them even though no event loop runs afterwards.
void tearDown()
{
    bridge.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Tries one JSON object in two roles, as a whole getUpdates reply and as a single bare message, so
// both entrances are reached without a separate target.
void one(const QByteArray& input)
{
    // A fresh bridge now and then, so the queue and its file stay small.
    if (!bridge || ++handled % 500 == 0) bridge = std::make_unique<Telegram::Bridge>();
    // Input that is no JSON object ends here, after it has already counted towards the bridge's
    // renewal.
    const std::optional<QJsonObject> reply = Json::parseObject(input);
    if (!reply) return;
    bridge->dispatch(*reply);
    bridge->handle(*reply);
    // A missing result, or one that is no array, gives an empty list and no rounds. An update
    // without a message, such as {"update_id":2}, passes an undefined value to fromJson.
    for (const QJsonValue& update : reply->value("result").toArray())
        (void)Telegram::Incoming::fromJson(update.toObject().value("message"));
    // Runs the events already waiting, so that work posted by this input is less likely to spill
    // into the next.
    QCoreApplication::processEvents();
}

// Seeds with "result" are shaped for dispatch(); those that begin with "from" are bare messages
// for handle().
QList<QByteArray> seeds()
{
    return {
        R"({"ok":true,"result":[]})",
        R"({"ok":true,"result":[{"update_id":5,"message":{"from":{"id":1,"username":"a"},"chat":{"id":1,"type":"private"},"text":"hi"}}]})",
        R"({"ok":true,"result":[{"update_id":6,"message":{"from":{"id":1},"chat":{"id":-3,"type":"supergroup"},"text":"/pull x"}},{"update_id":2}]})",
        R"({"ok":true,"result":[{"update_id":7,"message":{"from":{"id":1,"first_name":"A"},"chat":{"id":1,"type":"private"},"photo":[{"file_id":"s"},{"file_id":"b"}],"caption":"  "}}]})",
        R"({"ok":true,"result":[{"update_id":8,"message":{"from":{"id":2},"chat":{"id":2,"type":"private"},"voice":{"file_id":"v"}}}]})",
        R"({"from":{"id":1},"chat":{"id":1,"type":"private"},"sticker":{}})",
        R"({"ok":false,"description":"Conflict"})",
        R"({"from":{"id":1},"chat":{"id":1,"type":"private"},"text":"/pull news today"})",
        R"({"from":{"id":1},"chat":{"id":1,"type":"private"},"text":"/ask ai agents what's new"})",
        R"({"from":{"id":1},"chat":{"id":1,"type":"private"},"text":"/meeting Core team"})",
        R"({"from":{"id":1},"chat":{"id":1,"type":"private"},"text":"/decide D1 yes, D2 no"})",
        R"({"from":{"id":1},"chat":{"id":1,"type":"private"},"text":" /HELP@bot "})",
        R"({"from":{"id":1},"chat":{"id":1,"type":"private"},"text":"/brief"})",
        R"({"from":{"id":1},"chat":{"id":1,"type":"private"},"text":"/new"})",
        R"({"from":{"id":1},"chat":{"id":1,"type":"private"},"video_note":{"file_id":"n"}})",
        R"({"ok":true,"result":[{"update_id":9,"callback_query":{"id":"c","from":{"id":1},"data":"r:20260302-080000:not","message":{"message_id":4,"chat":{"id":1}}}}]})",
        R"({"ok":true,"result":[{"update_id":10,"business_connection":{"id":"b","user":{"id":1},"is_enabled":true}}]})",
        R"({"ok":true,"result":[{"update_id":11,"business_message":{"business_connection_id":"b","chat":{"id":7},"from":{"id":7,"first_name":"B"},"caption":"x","photo":[]}}]})",
        R"({"from":{"id":1},"chat":{"id":-5,"type":"supergroup","is_forum":true},"text":"/here@bot"})",
    };
}

QList<QByteArray> words()
{
    return {"\"update_id\":", "\"message\":", "\"from\":", "\"chat\":", "\"id\":", "\"type\":\"private\"", "\"text\":",
            "\"voice\":", "\"audio\":", "\"photo\":", "\"file_id\":", "\"caption\":", "\"result\":", "{", "}", "[", "]",
            "1e308", "-0", "9007199254740993", "\"/\"", "\"\\ud83d\"", "null", "true", "\"/pull ", "\"/ask ",
            "\"/meeting", "\"/decide ", "\"/missions", "@", "\"video_note\":", "\"video\":",
            "\"callback_query\":", "\"data\":\"r:", "\"message_id\":", "\"business_connection\":", "\"user\":",
            "\"is_enabled\":", "\"business_message\":", "\"business_connection_id\":", "\"is_forum\":", "\"/here",
            "\"/private"};
}

}  // namespace

// A const at namespace scope is local to its source file, so other targets can use the name
// registered as well.
const RegisteredTarget registered{Target{"telegram", setUp, one, tearDown, seeds, words}};
