// The history records: strict decoding, derived values and ids.
#include "app/HistoryDate.h"
#include "base/Json.h"
#include "history/HistoryFiles.h"
#include "history/HistoryFolder.h"
#include "history/HistorySession.h"
#include "history/HistoryTurn.h"
#include "history/PinnedTurn.h"
#include "support/QtPrinting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// A session that decodes as it stands, with the optional keys left out so that tests can add them
// one at a time. The path follows from the id: "s2" gives "/t/s2.jsonl".
QJsonObject sessionHistoryRecords(const QString& id = QStringLiteral("s1"))
{
    return QJsonObject{{"id", id}, {"path", "/t/" + id + ".jsonl"}, {"project", "/home/a/code/app"},
                       {"title", "Fix the build"}, {"first", "please fix"}, {"prompts", 3}, {"images", 0},
                       {"requests", 7}, {"tokens", QJsonObject{{"in", 1}, {"out", 2}, {"cache_write", 3}, {"cache_read", 4}}}};
}

// A turn that decodes as it stands, without the optional "at", "also", "working", "uuid" and
// "byClaude".
QJsonObject turn()
{
    return QJsonObject{{"prompt", "hello"}, {"answer", "hi"}, {"images", QJsonArray{}}, {"tools", 0}, {"out", 5}, {"in", 9}};
}

// toJson() indents by default, so the lists decoded through this also contain line breaks and
// spaces.
QByteArray doc(const QJsonArray& array) { return QJsonDocument(array).toJson(); }

// Takes the object by value, so the caller's object stays as it was and calls can be nested.
QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value)
{
    object.insert(key, value);
    return object;
}

// Also works on its own copy. Removing a key that is not there does nothing.
QJsonObject without(QJsonObject object, const QString& key)
{
    object.remove(key);
    return object;
}

// The object's JSON with one more member written as raw JSON, after the others.
QByteArray plus(const QJsonObject& object, const QByteArray& member)
{
    // Compact output ends in the closing brace with nothing after it, which the next line counts
    // on.
    const QByteArray json = Json::compact(object);
    // Cuts off the brace, adds the member and closes again: {"a":1} with "b":2 becomes
    // {"a":1,"b":2}. Writing raw text is the way to get a key twice or broken syntax, neither of
    // which a QJsonObject can hold. The object must not be empty, or the text would begin with a
    // comma.
    return json.chopped(1) + "," + member + "}";
}

}  // namespace

TEST(HistorySession, DecodesEveryFieldAndIgnoresUnknownKeys)
{
    QJsonObject o = sessionHistoryRecords();
    o.insert("start", "2025-05-01T09:00:00Z");
    o.insert("end", "2025-05-01T10:00:00.123Z");
    o.insert("headless", true);
    o.insert("archived", false);
    o.insert("inApp", false);
    o.insert("appTitle", "Build fix");
    o.insert("parts", QJsonArray{"/t/a.jsonl", "/t/b.jsonl"});
    o.insert("account", "acc");
    o.insert("here", true);
    o.insert("fork", true);
    o.insert("byClaude", false);
    // A key the decoder does not know must not make it fail, so a newer engine can add members.
    o.insert("somethingNew", QJsonArray{1, 2});
    const auto s = HistorySession::decode(Json::compact(o));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->id, "s1");
    EXPECT_EQ(s->requests, 7);
    // The order is in, out, cache_write, cache_read; the four different numbers would reveal a
    // swap.
    EXPECT_EQ(s->tokens, (HistorySession::Tokens{1, 2, 3, 4}));
    EXPECT_EQ(s->headless, true);
    EXPECT_EQ(s->archived, false);
    EXPECT_EQ(s->inApp, false);
    EXPECT_EQ(s->appTitle, QStringLiteral("Build fix"));
    EXPECT_EQ(s->parts, (QStringList{"/t/a.jsonl", "/t/b.jsonl"}));
    EXPECT_EQ(s->account, QStringLiteral("acc"));
    EXPECT_EQ(s->here, true);
    EXPECT_EQ(s->fork, true);
    EXPECT_EQ(s->byClaude, false);
    // The app's title wins over the session's own, which is "Fix the build".
    EXPECT_EQ(s->shownTitle(), "Build fix");
    // With parts present, they replace the single path "/t/s1.jsonl" instead of being added to it.
    EXPECT_EQ(s->transcriptFiles(), (QStringList{"/t/a.jsonl", "/t/b.jsonl"}));
    // The date is the end at 10:00, not the start at 09:00, and it keeps the 123 milliseconds.
    EXPECT_EQ(s->date(), QDateTime(QDate(2025, 5, 1), QTime(10, 0, 0, 123), Qt::UTC));
}

TEST(HistorySession, RequiredKeysMustBeThereAndOptionalOnesOfTheirType)
{
    // Required keys refuse both absence and null, while for optional keys null counts as absent.
    // Types are not converted: 0 is no boolean and "3" is no number. Whole numbers go by value, so
    // 3.0 passes and 3.5 does not. Tokens need all four counts, or the session fails with them.
    const struct {
        const char* key;
        QJsonValue value;  // undefined: the key is removed
        bool decodes;
    } table[] = {
        {"title", QJsonValue::Undefined, false},
        {"title", QJsonValue::Null, false},
        {"title", 3, false},
        {"prompts", "3", false},
        {"prompts", 3.5, false},
        {"prompts", 3.0, true},
        {"tokens", QJsonValue::Undefined, false},
        {"tokens", QJsonObject{{"in", 1}, {"out", 2}, {"cache_write", 3}}, false},
        {"tokens", QJsonObject{{"in", 1}, {"out", 2}, {"cache_write", 3}, {"cache_read", QJsonValue::Null}}, false},
        {"end", QJsonValue::Null, true},
        {"end", 5, false},
        {"archived", QJsonValue::Null, true},
        {"archived", "yes", false},
        {"inApp", 0, false},
        {"appTitle", QJsonValue::Null, true},
        {"appTitle", false, false},
        {"parts", QJsonArray{"a", 2}, false},
        {"parts", "a", false},
        {"parts", QJsonValue::Null, true},
        {"account", 1, false},
        {"here", "true", false},
        {"fork", QJsonValue::Null, true},
        {"byClaude", 1, false},
        {"headless", QJsonArray{}, false},
    };
    for (const auto& row : table) {
        // Starts each row from a valid session, so the one changed key alone decides the result.
        QJsonObject o = sessionHistoryRecords();
        if (row.value.isUndefined()) o.remove(row.key);
        else o.insert(row.key, row.value);
        // Prints the key and the whole document on failure, since several rows share a key.
        EXPECT_EQ(HistorySession::decode(Json::compact(o)).has_value(), row.decodes) << row.key << " " << QJsonDocument(o).toJson().constData();
    }
}

TEST(HistorySession, OneBadElementFailsTheWholeList)
{
    QJsonObject noTitle = sessionHistoryRecords("s2");
    noTitle.remove("title");
    EXPECT_FALSE(HistorySession::decodeList(doc({sessionHistoryRecords("s1"), noTitle})));
    // An element that is not an object counts as a bad one and is not skipped.
    EXPECT_FALSE(HistorySession::decodeList(doc({sessionHistoryRecords("s1"), 3})));
    // Valid JSON, but an object where a list is expected.
    EXPECT_FALSE(HistorySession::decodeList("{}"));
    EXPECT_FALSE(HistorySession::decodeList("not json"));
    const auto both = HistorySession::decodeList(doc({sessionHistoryRecords("s1"), sessionHistoryRecords("s2")}));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->size(), 2);
    EXPECT_EQ(both->at(1).id, "s2");
    // An empty array is a valid list of no sessions. Callers can tell it from a failure, which
    // gives no list at all.
    EXPECT_EQ(HistorySession::decodeList("[]")->size(), 0);
}

TEST(HistorySession, OnlyWellFormedJsonDecodes)
{
    const QByteArray one = Json::compact(sessionHistoryRecords());
    // The whole text must be valid JSON, including members that are otherwise ignored. A repeated
    // key is checked at each occurrence, so one wrong type fails the session even if the other is
    // right. For counts, 9000000000000000 lies below 2^53 and passes, while 9007199254740993 is
    // 2^53 + 1, which a double cannot hold exactly, and is refused.
    const struct {
        const char* name;
        QByteArray json;  // one session
        bool decodes;
    } table[] = {
        {"as written", one, true},
        {"cut short", one.chopped(1), false},
        {"something after", one + " x", false},
        {"a second object after", one + one, false},
        {"an unknown member of bad syntax", plus(sessionHistoryRecords(), R"("new": [1, tru])"), false},
        {"an unknown member out of range", plus(sessionHistoryRecords(), R"("new": 1e400)"), false},
        {"invalid UTF-8 in an unknown text", plus(sessionHistoryRecords(), "\"new\": \"\xC3\x28\""), false},
        {"an unknown member nested deep", plus(sessionHistoryRecords(), "\"new\": " + QByteArray(300, '[') + QByteArray(300, ']')), true},
        {"a known key written with escapes", Json::compact(sessionHistoryRecords()).replace("\"title\"", "\"\\u0074itle\""), true},
        {"a key twice, both of their kind", plus(sessionHistoryRecords(), R"("prompts": 4)"), true},
        {"a key twice, the second of the wrong kind", plus(sessionHistoryRecords(), R"("prompts": "4")"), false},
        {"a key twice, the first of the wrong kind", plus(without(sessionHistoryRecords(), "prompts"), R"("prompts": "4", "prompts": 4)"), false},
        {"a key twice, the second null", plus(sessionHistoryRecords(), R"("prompts": null)"), false},
        {"an optional key twice, the second null", plus(with(sessionHistoryRecords(), "end", "x"), R"("end": null)"), true},
        {"prompts -0", plus(without(sessionHistoryRecords(), "prompts"), R"("prompts": -0)"), true},
        {"prompts 1e3", plus(without(sessionHistoryRecords(), "prompts"), R"("prompts": 1e3)"), true},
        {"prompts 9000000000000000", plus(without(sessionHistoryRecords(), "prompts"), R"("prompts": 9000000000000000)"), true},
        {"prompts 9007199254740993", plus(without(sessionHistoryRecords(), "prompts"), R"("prompts": 9007199254740993)"), false},
        {"prompts 1e400", plus(without(sessionHistoryRecords(), "prompts"), R"("prompts": 1e400)"), false},
        {"a title with half a surrogate pair", plus(without(sessionHistoryRecords(), "title"), R"("title": "cut \ud83d")"), true},
    };
    for (const auto& row : table) {
        EXPECT_EQ(HistorySession::decode(row.json).has_value(), row.decodes) << row.name;
        // Runs the same text as a list of one, so that both entry points are held to the same
        // strictness.
        EXPECT_EQ(HistorySession::decodeList("[" + row.json + "]").has_value(), row.decodes) << row.name;
    }
    // The helper's 3 comes first and the added 4 second.
    EXPECT_EQ(HistorySession::decode(plus(sessionHistoryRecords(), R"("prompts": 4)"))->prompts, 4);  // the last counts
    // A later null takes the earlier "x" away again, by the same rule that the last occurrence
    // counts.
    EXPECT_EQ(HistorySession::decode(plus(with(sessionHistoryRecords(), "end", "x"), R"("end": null)"))->end, std::nullopt);
    // The exponent form is a whole number too: 1e3 is read as 1000.
    EXPECT_EQ(HistorySession::decode(plus(without(sessionHistoryRecords(), "prompts"), R"("prompts": 1e3)"))->prompts, 1000);
    EXPECT_EQ(HistorySession::decode(plus(without(sessionHistoryRecords(), "title"), R"("title": "cut \ud83d \ud83d\ude00")"))->title,
              QString("cut \uFFFD \U0001F600"));
    // The list reader also refuses text after the closing bracket, an array that is never closed
    // and, two lines down, empty input.
    EXPECT_FALSE(HistorySession::decodeList("[" + one + "] x"));
    EXPECT_FALSE(HistorySession::decodeList("[" + one + ","));
    EXPECT_FALSE(HistorySession::decodeList(""));
}

TEST(HistorySession, FolderCountsWorktreesAsTheirProject)
{
    // The path is cut where "/.claude/worktrees/" first appears, and the last component of the
    // rest is the folder: "/Users/a/code/app/.claude/worktrees/fix-1" gives "app", even with a
    // second worktree nested inside. Another folder under ".claude" is not special, so
    // ".claude/other" gives "other". A trailing slash is ignored, and "/" alone stays "/".
    const struct {
        const char* project;
        const char* folder;
    } table[] = {
        {"/Users/a/code/app", "app"},
        {"/Users/a/code/app/.claude/worktrees/fix-1", "app"},
        {"/Users/a/code/app/.claude/worktrees/fix-1/.claude/worktrees/x", "app"},
        {"/home/b/app/", "app"},
        {"/Users/a/code/app/.claude/other", "other"},
        {"app", "app"},
        {"/", "/"},
    };
    for (const auto& row : table) {
        QJsonObject o = sessionHistoryRecords();
        o.insert("project", row.project);
        EXPECT_EQ(HistorySession::decode(Json::compact(o))->folder(), row.folder) << row.project;
    }
}

TEST(HistorySession, DatesWithAndWithoutFractionalSeconds)
{
    // The expected moment in UTC, from which the rows with other offsets are worked out.
    const QDateTime ten(QDate(2025, 5, 1), QTime(10, 0), Qt::UTC);
    // Offsets are turned into the same moment: 12:00 at +02:00 is 10:00 UTC, and 10:00:00.5 at
    // -01:30 is 11:30:00.5 UTC, which is ten plus 90 minutes and 500 milliseconds. A day that does
    // not exist, such as February 30, gives no date.
    const struct {
        QJsonValue end;
        std::optional<QDateTime> date;
    } table[] = {
        {"2025-05-01T10:00:00.123Z", ten.addMSecs(123)},
        {"2025-05-01T10:00:00Z", ten},
        {"2025-05-01T12:00:00+02:00", ten},
        {"2025-05-01T10:00:00.5-01:30", ten.addSecs(90 * 60).addMSecs(500)},
        {"yesterday evening", std::nullopt},
        {"2025-05-01T10:00:00", std::nullopt},  // no zone: not an internet date-time
        {"2025-02-30T10:00:00Z", std::nullopt},
        {"2025-05-01", std::nullopt},
        {QJsonValue::Undefined, std::nullopt},
    };
    for (const auto& row : table) {
        QJsonObject o = sessionHistoryRecords();
        // An undefined value means the key is left out, which is the last row's case.
        if (!row.end.isUndefined()) o.insert("end", row.end);
        // Even "yesterday evening" decodes as a session, because "end" only has to be a text. It
        // is date() that comes back empty.
        EXPECT_EQ(HistorySession::decode(Json::compact(o))->date(), row.date) << row.end.toString().toStdString();
    }
    // The shared reader with fractional seconds takes only stamps that have them.
    EXPECT_TRUE(HistoryDate::frac("2025-05-01T10:00:00.123Z"));
    // date() accepts this same form above, so this reader alone is not enough for stamps from the
    // engine.
    EXPECT_FALSE(HistoryDate::frac("2025-05-01T10:00:00Z"));
}

TEST(HistoryTurn, DecodesStrictly)
{
    QJsonObject full = turn();
    full.insert("at", "2025-05-01T10:00:00.000Z");
    full.insert("also", QJsonArray{"and this"});
    full.insert("working", true);
    full.insert("uuid", "u-1");
    full.insert("byClaude", true);
    const auto t = HistoryTurn::decode(Json::compact(full));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->at, QStringLiteral("2025-05-01T10:00:00.000Z"));
    EXPECT_EQ(t->also, QStringList{"and this"});
    EXPECT_EQ(t->working, true);
    EXPECT_EQ(t->uuid, QStringLiteral("u-1"));
    EXPECT_EQ(t->byClaude, true);
    // Different values for in and out, so that mixing up the two would show.
    EXPECT_EQ(t->in, 9);
    EXPECT_EQ(t->out, 5);

    // An empty answer is valid and null is not: a turn without a written answer still has the key.
    // Lists must hold texts throughout, so one number in "images" or "also" refuses the turn.
    const struct {
        const char* key;
        QJsonValue value;
        bool decodes;
    } table[] = {
        {"prompt", QJsonValue::Undefined, false},
        {"answer", QJsonValue::Null, false},
        {"answer", "", true},
        {"images", QJsonValue::Undefined, false},
        {"images", QJsonArray{"/a.png", 1}, false},
        {"tools", "3", false},
        {"in", QJsonValue::Undefined, false},
        {"at", QJsonValue::Null, true},
        {"at", 12, false},
        {"also", QJsonValue::Null, true},
        {"also", QJsonArray{1}, false},
        {"working", "no", false},
        {"uuid", 1, false},
        {"byClaude", QJsonValue::Null, true},
    };
    for (const auto& row : table) {
        QJsonObject o = turn();
        if (row.value.isUndefined()) o.remove(row.key);
        else o.insert(row.key, row.value);
        EXPECT_EQ(HistoryTurn::decode(Json::compact(o)).has_value(), row.decodes) << row.key;
    }
    // The second element lacks every required key, and the good turn before it is lost with it.
    EXPECT_FALSE(HistoryTurn::decodeList(doc({turn(), QJsonObject{}})));
    EXPECT_EQ(HistoryTurn::decodeList(doc({turn(), turn()}))->size(), 2);
}

TEST(HistoryTurn, ShownAnswer)
{
    // The 3 in this text is the turn's tool count, set for each row in the loop below.
    const QString working = "_Claude is still working on this (3 tool calls so far). Open the session again for the answer._";
    const QString toolsOnly = "_No written answer: this turn only used tools._";
    // The rows fix an order of precedence: a written answer always wins, then a turn still
    // working, then an interrupted one, and last the note about tools. Interruption is recognised
    // by how the prompt begins, so one leading space is enough to get the tools note instead. An
    // unset working flag acts like false.
    const struct {
        const char* prompt;
        const char* answer;
        std::optional<bool> working;
        QString shown;
    } table[] = {
        {"fix it", "", true, working},
        {"[Request interrupted by user]", "", true, working},
        {"[Request interrupted by user]", "", std::nullopt, "_Stopped._"},
        {"[Request interrupted by user]", "", false, "_Stopped._"},
        {" [Request interrupted", "", false, toolsOnly},
        {"fix it", "", std::nullopt, toolsOnly},
        {"fix it", "Done.", true, "Done."},
        {"[Request interrupted", "Partly.", std::nullopt, "Partly."},
    };
    for (const auto& row : table) {
        // Filled in directly without decoding, so the rows depend on shownAnswer() alone.
        HistoryTurn t;
        t.prompt = row.prompt;
        t.answer = row.answer;
        t.working = row.working;
        t.tools = 3;
        EXPECT_EQ(t.shownAnswer(), row.shown) << row.prompt;
    }
}

TEST(HistoryTurn, IdsOfTurnsAndPins)
{
    // Exactly as long as the part of a prompt that goes into an id, so whatever follows it must be
    // cut off.
    const QString forty = QString(40, QLatin1Char('x'));
    HistoryTurn a, b;
    a.prompt = forty + "first ending";
    b.prompt = forty + "second ending";
    EXPECT_EQ(a.id(), forty);
    EXPECT_EQ(a.id(), b.id());  // no time stamps, same first 40 characters
    a.at = "2025-05-01T10:00:00.000Z";
    // The time stamp goes in front without a separator, and it is what tells turns with the same
    // beginning apart.
    EXPECT_EQ(a.id(), "2025-05-01T10:00:00.000Z" + forty);
    // Characters as the user sees them: a flag is one, never cut in half.
    HistoryTurn flags;
    // One flag is two code points and four UTF-16 units. Counting units would stop after 10 flags
    // instead of 40.
    flags.prompt = QString::fromUtf8("\U0001F1EB\U0001F1F7").repeated(41);
    EXPECT_EQ(flags.id(), QString::fromUtf8("\U0001F1EB\U0001F1F7").repeated(40));
    HistoryTurn shortOne;
    shortOne.prompt = "short";
    // A prompt under 40 characters is used whole, without padding.
    EXPECT_EQ(shortOne.id(), "short");

    // The values are session, title, time, prompt and answer, in that order; the time is left
    // empty at first.
    PinnedTurn pin{"s1", "Title", std::nullopt, forty + "tail", "answer"};
    // The session, a bar, and then the same form as a turn's id, so equal prompts in two sessions
    // still give different pins.
    EXPECT_EQ(pin.id(), "s1|" + forty);
    pin.at = "T";
    EXPECT_EQ(pin.id(), "s1|T" + forty);
}

TEST(PinnedTurn, WithoutAtIsWrittenWithoutTheKeyAndReadsBackEqual)
{
    const PinnedTurn pin{"s1", "Title", std::nullopt, "prompt", "answer"};
    const QJsonObject encoded = pin.encode();
    // The key is left out rather than written as null.
    EXPECT_FALSE(encoded.contains("at"));
    // QJsonObject returns its keys sorted, so this list is alphabetical whatever the order of
    // writing.
    EXPECT_EQ(encoded.keys(), (QStringList{"answer", "prompt", "session", "sessionTitle"}));
    // An empty result would not equal the pin, so this checks both that decoding worked and that
    // nothing was lost.
    EXPECT_EQ(PinnedTurn::decode(Json::compact(encoded)), pin);
    PinnedTurn timed = pin;
    timed.at = "2025-05-01T10:00:00Z";
    EXPECT_EQ(timed.encode().value("at"), "2025-05-01T10:00:00Z");
    EXPECT_EQ(PinnedTurn::decode(Json::compact(timed.encode())), timed);

    QJsonObject bad = encoded;
    bad.remove("sessionTitle");
    EXPECT_FALSE(PinnedTurn::decode(Json::compact(bad)));
    // Starts again from the good object, so that each case has a single fault.
    bad = encoded;
    bad.insert("at", 3);
    EXPECT_FALSE(PinnedTurn::decode(Json::compact(bad)));
    bad = encoded;
    bad.insert("at", QJsonValue::Null);
    // Null is read like a missing key, though encode() leaves the key out.
    EXPECT_EQ(PinnedTurn::decode(Json::compact(bad)), pin);
}

TEST(HistoryFiles, DecodeBothFilesStrictly)
{
    const QByteArray folders = R"({"folders":[{"id":"F","name":"Plans"}],"sessions":{"s1":"F"}})";
    const QByteArray pins = R"({"sessions":["s1"],"turns":[{"session":"s1","sessionTitle":"T","prompt":"p","answer":"a"}]})";
    const auto f = HistoryFiles::decodeFolders(folders);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->folders, (QList<HistoryFolder>{{"F", "Plans"}}));
    EXPECT_EQ(f->inFolder.value("s1"), "F");
    const auto p = HistoryFiles::decodePins(pins);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->sessions, QStringList{"s1"});
    // The turn in the text has no "at", which gives an empty time and not a failure.
    EXPECT_EQ(p->turns, (QList<PinnedTurn>{{"s1", "T", std::nullopt, "p", "a"}}));

    // Both top-level keys are needed, and null does not stand in for an empty list. A session's
    // folder must be a text, so null and 3 are refused there too. The rest have broken syntax,
    // text after the end, a missing brace or an array around the object.
    for (const QByteArray& bad : {QByteArray(R"({"folders":[]})"), QByteArray(R"({"folders":null,"sessions":{}})"),
                                  QByteArray(R"({"folders":[],"sessions":{"s1":null}})"),
                                  QByteArray(R"({"folders":[],"sessions":{"s1":3}})"),
                                  QByteArray(R"({"folders":[{"id":"F"}],"sessions":{}})"),
                                  QByteArray(R"({"folders":[],"sessions":{},"new":tru})"), folders + "x",
                                  folders.chopped(1), QByteArray(R"([{"folders":[],"sessions":{}}])")})
        EXPECT_FALSE(HistoryFiles::decodeFolders(bad)) << bad.constData();
    // The same unknown key passes once its value is valid JSON, so the "tru" case above failed
    // over syntax and not over the name.
    EXPECT_TRUE(HistoryFiles::decodeFolders(R"({"folders":[],"sessions":{},"new":[1]})"));
    // The same strictness for pins: one bad session id or turn refuses the file. The last two
    // cases add a brace too many and cut off the closing "]}".
    for (const QByteArray& bad : {QByteArray(R"({"sessions":[]})"), QByteArray(R"({"sessions":["a",1],"turns":[]})"),
                                  QByteArray(R"({"sessions":[],"turns":[{"session":"s1"}]})"),
                                  QByteArray(R"({"sessions":[],"turns":[3]})"), pins + "}", pins.chopped(2)})
        EXPECT_FALSE(HistoryFiles::decodePins(bad)) << bad.constData();
}

TEST(HistoryFolder, BothKeysRequired)
{
    EXPECT_EQ(HistoryFolder::decode(Json::compact(QJsonObject{{"id", "F"}, {"name", "Plans"}})), (HistoryFolder{"F", "Plans"}));
    EXPECT_FALSE(HistoryFolder::decode(Json::compact(QJsonObject{{"id", "F"}})));
    // The name must be a text as well as present.
    EXPECT_FALSE(HistoryFolder::decode(Json::compact(QJsonObject{{"id", "F"}, {"name", 2}})));
    // Encoding writes exactly these two keys, the ones decode() requires.
    EXPECT_EQ(HistoryFolder({"F", "Plans"}).encode(), (QJsonObject{{"id", "F"}, {"name", "Plans"}}));
}
