// Records of the data folder and the engine's answers: missions, people, usage and
// activity reports, history sessions and turns, history folders and pins, checklist replies.
#include "Target.h"

#include "agents/Mission.h"
#include "agents/Person.h"
#include "board/ChecklistReply.h"
#include "history/HistoryFiles.h"
#include "history/HistorySession.h"
#include "history/HistoryTurn.h"
#include "usage/ActivityReport.h"
#include "usage/UsageReport.h"
#include "usage/UsageFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Each decoder is a target of its own.
enum class Record { mission, person, usage, activity, history, historyFiles, checklist };

// QJsonDocument is built from an array or an object, so the value's type picks the constructor.
// Any other kind goes through toObject(), which yields an empty object: passing the number 5 would
// give the text of {}, not 5.
QByteArray json(const QJsonValue& value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson() : QJsonDocument(value.toObject()).toJson();
}

// Hands the bytes to the decoder that the record names and drops the result, so what is tested is
// that decoding gets through any input, not what it returns.
void one(Record record, const QByteArray& input)
{
    // With no default case, a compiler that warns about switches can point out a Record value that
    // was added without a decoder here.
    switch (record) {
    case Record::mission:
        (void)Mission::decode(input);
        break;
    case Record::person:
        (void)Person::decode(input);
        break;
    case Record::usage:
        (void)UsageReport::decode(input);
        break;
    case Record::activity:
        (void)ActivityReport::decode(input);
        break;
    // Both history lists share one target, so each input goes to both decoders. A list of sessions
    // is thereby also tried as a list of turns, and the other way round.
    case Record::history:
        (void)HistorySession::decodeList(input);
        (void)HistoryTurn::decodeList(input);
        break;
    // Folders and pins are read from the same bytes too, as one target covers both.
    case Record::historyFiles:
        (void)HistoryFiles::decodeFolders(input);
        (void)HistoryFiles::decodePins(input);
        break;
    case Record::checklist:
        (void)ChecklistReply::read(input);
        break;
    }
}

// Gives well-formed starting inputs for one record, so that mutations begin from something its
// decoder can get into rather than from noise.
QList<QByteArray> seeds(Record record)
{
    using namespace UsageFixtures;
    switch (record) {
    case Record::mission:
        return {json(QJsonObject{{"title", "News"}, {"schedule", QJsonObject{{"kind", "daily"}, {"hour", 8}, {"minute", 30}}},
                                 {"lead", "lead-ab12"}, {"model", "sonnet"}, {"kind", "orbit"},
                                 {"sources", QJsonObject{{"web", QJsonArray{"a.com"}}}},
                                 {"satellites", QJsonArray{QJsonObject{{"name", "Scout"}, {"person", "scout-cd34"}}}}})};
    case Record::person:
        // Mixes two forms of time in one record: a number with a fraction for created and a text
        // without a zone for vacation.
        return {json(QJsonObject{{"id", "ana-1a2b"}, {"name", "Ana"}, {"role", "Editor"}, {"about", ""},
                                 {"instructions", "Be brief."}, {"sources", QJsonObject{}}, {"created", 1765540800.5},
                                 {"vacation", "2026-12-24T00:00:00"}, {"color", "blue"}})};
    // Starts from the shared fixture and passes in limits with one window, which brings the nested
    // list of windows into the input.
    case Record::usage:
        return {json(with(usageFor("7", 7), "limits",
                          QJsonObject{{"at", 1765540800.25},
                                      {"windows", QJsonArray{QJsonObject{{"name", "Current session"}, {"pct", 42}, {"resets", "3pm"}}}}}))};
    case Record::activity:
        return {json(activity())};
    // One seed for each of the two decoders: first a list of sessions, then a list of turns.
    case Record::history:
        return {json(QJsonArray{QJsonObject{{"id", "s1"}, {"path", "/t/s1.jsonl"}, {"project", "-home-jo-app"}, {"title", "Fix"},
                                            {"first", "fix it"}, {"prompts", 3}, {"images", 0}, {"requests", 4},
                                            {"tokens", QJsonObject{{"in", 1}, {"out", 2}, {"cache_write", 3}, {"cache_read", 4}}},
                                            {"start", "2026-12-11T10:00:00Z"}, {"parts", QJsonArray{"a", "b"}}}}),
                json(QJsonArray{QJsonObject{{"at", "2026-12-11T10:00:00Z"}, {"prompt", "p"}, {"answer", "a"},
                                            {"images", QJsonArray{"/t/x.png"}}, {"uuid", "u1"}, {"working", false}}})};
    case Record::historyFiles:
        return {R"({"folders":[{"id":"f1","name":"Work","sessions":["s1","s2"]}]})",
                R"({"sessions":["s2","s1"],"turns":[{"session":"s1","turn":"u1"}]})"};
    case Record::checklist:
        return {R"({"items":[{"id":"c1","title":"Ship","state":"todo","notes":[{"at":"2026-12-11","text":"x"}]}]})"};
    }
    // Reached only for a value outside the enumerators, as each case above returns.
    return {};
}

// One dictionary serves all the records in this file. The quotes are part of each word, so an
// inserted word is a whole JSON string and can stand as a key.
QList<QByteArray> words()
{
    return {"\"title\"", "\"lead\"", "\"satellites\"", "\"schedule\"", "\"sources\"", "\"id\"", "\"name\"",
            "\"windows\"", "\"pct\"", "\"by_day\"", "\"tokens\"", "\"days\"", "\"sessions\"", "\"turns\"",
            "\"items\"", "\"notes\"", "\"images\"", "\"parts\"", "\"created\"", "\"vacation\""};
}

// Fixes the record at compile time, which leaves a plain function taking only the input, the form
// a Target is given.
template <Record record>
void oneOf(const QByteArray& input)
{
    one(record, input);
}

template <Record record>
QList<QByteArray> seedsOf()
{
    return seeds(record);
}

// The two nullptr stand where other targets pass setUp and tearDown: nothing is prepared before
// these decoders or released after them.
template <Record record>
Target target(const char* name)
{
    return Target{name, nullptr, oneOf<record>, nullptr, seedsOf<record>, words};
}

}  // namespace

// A new Record value needs a case in one(), a case in seeds() and a constant here, or it is not
// run as a target.
const RegisteredTarget mission{target<Record::mission>("mission")};
const RegisteredTarget person{target<Record::person>("person")};
const RegisteredTarget usage{target<Record::usage>("usage")};
const RegisteredTarget activity{target<Record::activity>("activity")};
const RegisteredTarget history{target<Record::history>("history")};
const RegisteredTarget historyFiles{target<Record::historyFiles>("historyFiles")};
const RegisteredTarget checklist{target<Record::checklist>("checklist")};
