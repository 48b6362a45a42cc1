// Relay frames, reassembly, payloads and the handled list, without a link.
#include "phone/RelayFrame.h"

#include "support/FakeClock.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Builds a frame by hand: the header length in two bytes, high byte first, then the compact JSON,
// then the raw chunk. Doing this without RelayFrame::cut keeps the parsing tests independent of
// the cutting code and lets them pass malformed headers. The JSON must stay within 65535 bytes, or
// the two length bytes no longer describe it.
QByteArray frame(const QJsonObject& header, const QByteArray& chunk = {})
{
    const QByteArray json = QJsonDocument(header).toJson(QJsonDocument::Compact);
    // A header of 300 bytes gives 0x01 and 0x2C: 300 >> 8 is 1, and 300 & 0xff is 44.
    return QByteArray(1, char(json.size() >> 8)) + QByteArray(1, char(json.size() & 0xff)) + json + chunk;
}

// The sender is fixed, so tests that use this header tell messages apart by id alone.
QJsonObject head(const QString& id, qint64 seq, bool last)
{
    return {{"from", "phone"}, {"id", id}, {"seq", seq}, {"last", last}};
}

// EXPECT_TRUE records a failure without stopping the test, so a default Frame is returned instead
// of dereferencing an empty optional.
RelayFrame::Frame parsed(const QByteArray& bytes)
{
    const auto f = RelayFrame::parse(bytes);
    EXPECT_TRUE(f);
    return f.value_or(RelayFrame::Frame{});
}

QJsonObject headerOf(const QByteArray& bytes)
{
    // The quint8 casts matter where char is signed: a length byte of 0x80 or more would otherwise
    // be extended with its sign and spoil the sum. The caller must pass at least two bytes.
    const int n = (quint8(bytes[0]) << 8) | quint8(bytes[1]);
    return QJsonDocument::fromJson(bytes.mid(2, n)).object();
}

}  // namespace

TEST(RelayFrame, ParsesAndRefusesFrames)
{
    const auto f = RelayFrame::parse(frame({{"from", "A"}, {"id", "m1"}, {"seq", 2}, {"last", true}, {"key", "k"}}, "xyz"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->from, "A");
    EXPECT_EQ(f->id, "m1");
    EXPECT_EQ(f->seq, 2);
    EXPECT_TRUE(f->last);
    EXPECT_EQ(f->chunk, "xyz");
    EXPECT_EQ(f->header.value("key").toString(), "k");

    // "last" counts only as the JSON value true.
    EXPECT_FALSE(RelayFrame::parse(frame({{"from", "A"}, {"id", "m"}, {"seq", 0}, {"last", "true"}}))->last);
    EXPECT_FALSE(RelayFrame::parse(frame({{"from", "A"}, {"id", "m"}, {"seq", 0}, {"last", 1}}))->last);
    // A frame may end right after its header; the chunk is then empty, not an error.
    EXPECT_TRUE(RelayFrame::parse(frame({{"from", "A"}, {"id", "m"}, {"seq", 0}}))->chunk.isEmpty());

    // Each row breaks one rule, and its text names it when a check fails. The second row keeps 10
    // bytes: the length and 8 bytes of a 45-byte header. Rows holding a zero byte give their size,
    // because a QByteArray made from a bare literal would end at that byte.
    const struct {
        const char* what;
        QByteArray bytes;
    } bad[] = {
        {"one byte", QByteArray(1, '\0')},
        {"shorter than its header", frame(head("m", 0, true)).chopped(1).left(10)},
        {"header not an object", QByteArray("\x00\x02[]", 4)},
        {"header not JSON", QByteArray("\x00\x03{x}", 5)},
        {"no from", frame({{"id", "m"}, {"seq", 0}})},
        {"id a number", frame({{"from", "A"}, {"id", 3}, {"seq", 0}})},
        {"seq a text", frame({{"from", "A"}, {"id", "m"}, {"seq", "0"}})},
        {"seq a fraction", frame({{"from", "A"}, {"id", "m"}, {"seq", 0.5}})},
    };
    for (const auto& b : bad) EXPECT_FALSE(RelayFrame::parse(b.bytes)) << b.what;
}

TEST(RelayFrame, CutsAnswersAt256KiB)
{
    // 262144 is 256 * 1024, exactly one full chunk. That frame must itself be the last one, with
    // no empty frame after it.
    const auto one = RelayFrame::cut(QByteArray(262144, 'a'), "phone", "mid");
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(headerOf(one[0]), (QJsonObject{{"to", "phone"}, {"id", "mid"}, {"seq", 0}, {"last", true}}));

    const auto two = RelayFrame::cut(QByteArray(262145, 'b'), "phone", "mid");
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(headerOf(two[0]).value("last"), QJsonValue(false));
    EXPECT_EQ(headerOf(two[1]), (QJsonObject{{"to", "phone"}, {"id", "mid"}, {"seq", 1}, {"last", true}}));
    // Each header length is read separately because the headers differ in size: "last" is false in
    // one and true in the other. Taking off the header and its two length bytes leaves the chunk
    // sizes, 262144 and 1.
    const int h0 = (quint8(two[0][0]) << 8) | quint8(two[0][1]);
    const int h1 = (quint8(two[1][0]) << 8) | quint8(two[1][1]);
    EXPECT_EQ(two[0].size() - 2 - h0, 262144);
    EXPECT_EQ(two[1].size() - 2 - h1, 1);

    // Nothing to send is still one frame.
    EXPECT_EQ(RelayFrame::cut({}, "p", "m").size(), 1);
    // A header that can't fit its length is not sent.
    EXPECT_TRUE(RelayFrame::cut("x", QString(70000, 'p'), "m").isEmpty());
}

TEST(RelayFrame, JoinsChunksByNumber)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    RelayFrame::Reassembly parts;
    // Out of order, with a chunk repeated before the last replacing the first copy.
    EXPECT_FALSE(parts.add(parsed(frame(head("m", 2, false), "C"))));
    EXPECT_FALSE(parts.add(parsed(frame(head("m", 0, false), "old"))));
    EXPECT_FALSE(parts.add(parsed(frame(head("m", 0, false), "A"))));
    // The final number 3 asks for chunks 0 to 3, but only 0, 2 and 3 are held.
    const auto joined = parts.add(parsed(frame(head("m", 3, true), "D")));
    EXPECT_FALSE(joined);  // chunk 1 is missing: the message goes
    EXPECT_EQ(parts.inProgress(), 0);

    EXPECT_FALSE(parts.add(parsed(frame(head("n", 1, false), "B"))));
    EXPECT_FALSE(parts.add(parsed(frame(head("n", 0, false), "A"))));
    // Chunks are joined by number, not by arrival: B, A and C came in, and ABC comes out. The
    // final frame's number tells how many there must be.
    EXPECT_EQ(parts.add(parsed(frame(head("n", 2, true), "C"))), "ABC");

    // A stray higher number, or a negative final number, discards the message.
    EXPECT_FALSE(parts.add(parsed(frame(head("s", 5, false), "x"))));
    // A final number of 0 announces a message of one chunk, so the held chunk 5 lies beyond its
    // end.
    EXPECT_FALSE(parts.add(parsed(frame(head("s", 0, true), "A"))));
    EXPECT_FALSE(parts.add(parsed(frame(head("neg", -1, true), "A"))));
    // A single final chunk is a whole message.
    EXPECT_EQ(parts.add(parsed(frame(head("one", 0, true), "solo"))), "solo");
    // Neither the discarded messages nor the finished ones may leave anything held.
    EXPECT_EQ(parts.inProgress(), 0);
}

TEST(RelayFrame, ReassemblyIsBounded)
{
    // The clock is never handed to the Reassembly, yet advancing it below ages the messages, so it
    // has to live as long as the test uses them.
    FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    RelayFrame::Reassembly parts;

    // More than 32 MiB in one message drops it.
    const QByteArray big(8 * 1024 * 1024, 'z');
    // Four chunks of 8 MiB make exactly 32 MiB, which is still allowed.
    for (int seq = 0; seq < 4; ++seq) EXPECT_FALSE(parts.add(parsed(frame(head("big", seq, false), big))));
    EXPECT_EQ(parts.inProgress(), 1);
    // One byte more is too much, and the whole message goes, not just this chunk.
    EXPECT_FALSE(parts.add(parsed(frame(head("big", 4, false), "1"))));
    EXPECT_EQ(parts.inProgress(), 0);

    // At most 64 in progress: the one touched longest ago makes way.
    for (int i = 0; i < 64; ++i) parts.add(parsed(frame(head(QString::number(i), 0, false), "a")));
    EXPECT_EQ(parts.inProgress(), 64);
    parts.add(parsed(frame(head("new", 0, false), "a")));
    EXPECT_EQ(parts.inProgress(), 64);
    // Message 1 is still whole, so the newcomer pushed out only message 0.
    EXPECT_EQ(parts.add(parsed(frame(head("1", 1, true), "b"))), "ab");
    EXPECT_FALSE(parts.add(parsed(frame(head("0", 1, true), "b"))));  // its chunk 0 went

    // A message without a new chunk for 60 s goes.
    parts.clear();
    parts.add(parsed(frame(head("slow", 0, false), "a")));
    clock.advance(59);
    // At 59 s "slow" is still young enough. Its chunk 1 then completes it.
    parts.add(parsed(frame(head("other", 0, false), "a")));
    EXPECT_EQ(parts.add(parsed(frame(head("slow", 1, true), "b"))), "ab");
    parts.add(parsed(frame(head("late", 0, false), "a")));
    // Exactly 60 s already counts as too old. "other" was last touched at the same moment as
    // "late", so both are gone afterwards.
    clock.advance(60);
    EXPECT_FALSE(parts.add(parsed(frame(head("late", 1, true), "b"))));
    EXPECT_EQ(parts.inProgress(), 0);
}

TEST(RelayFrame, AllMessagesTogetherHoldABoundedSize)
{
    RelayFrame::Reassembly parts;
    // Frames are built directly here, without parsing, so a chunk can be larger than the ones cut
    // produces.
    const QByteArray chunk(RelayFrame::chunkSize * 8, 'x');  // 2 MB
    // 64 unfinished messages of eight chunks each: 1 GB, far past the bound for all of them.
    for (int m = 0; m < RelayFrame::Reassembly::maxMessages; ++m)
        for (int seq = 0; seq < 8; ++seq) {
            EXPECT_FALSE(parts.add(RelayFrame::Frame{{}, "p", QString::number(m), seq, false, chunk}));
            // Checked after every add, so the bound holds at each step and not only at the end.
            EXPECT_LE(parts.bytes(), RelayFrame::Reassembly::maxTotalBytes);
        }
    // A message costs its chunks' bytes and their holding.
    const qsizetype message = RelayFrame::Reassembly::messageCost + 8 * (chunk.size() + RelayFrame::Reassembly::chunkCost);
    // The total stays within one message's cost of the bound, which shows that no more messages
    // were dropped than needed.
    EXPECT_GT(parts.bytes(), RelayFrame::Reassembly::maxTotalBytes - message);
    EXPECT_EQ(parts.inProgress(), int(RelayFrame::Reassembly::maxTotalBytes / message));
    // The newest messages stayed, whole; the oldest made way.
    const auto done = parts.add(RelayFrame::Frame{{}, "p", "63", 8, true, "end"});
    ASSERT_TRUE(done);
    // Chunks 0 to 7 are all there, followed by the three bytes of "end".
    EXPECT_EQ(done->size(), 8 * chunk.size() + 3);
    // Message 0 was dropped, so a final number of 8 finds none of the chunks before it.
    EXPECT_FALSE(parts.add(RelayFrame::Frame{{}, "p", "0", 8, true, "end"}));
    parts.clear();
    EXPECT_EQ(parts.bytes(), 0);
}

TEST(RelayFrame, ASmallChunkCountsWhatItCostsAndAMessageHoldsBoundedChunks)
{
    using R = RelayFrame::Reassembly;
    R parts;
    for (int seq = 0; seq < 10; ++seq) parts.add(RelayFrame::Frame{{}, "p", "m", seq, false, "x"});
    // Ten bytes of content cost far more than ten: each chunk adds chunkCost and the message adds
    // messageCost once. Without these, tiny chunks could use memory that the bound never sees.
    EXPECT_EQ(parts.bytes(), R::messageCost + 10 * (1 + R::chunkCost));
    // A chunk sent again replaces the first copy's cost.
    parts.add(RelayFrame::Frame{{}, "p", "m", 3, false, "xyz"});
    // Three bytes take the place of one, so the total grows by 2 and no second chunkCost is added.
    EXPECT_EQ(parts.bytes(), R::messageCost + 10 * (1 + R::chunkCost) + 2);
    // One chunk past the bound drops the message.
    for (qint64 seq = 10; seq < R::maxChunks; ++seq) parts.add(RelayFrame::Frame{{}, "p", "m", seq, false, "x"});
    // Numbers 0 to maxChunks - 1 are now held, which is exactly the number allowed.
    EXPECT_EQ(parts.inProgress(), 1);
    parts.add(RelayFrame::Frame{{}, "p", "m", R::maxChunks, false, "x"});
    EXPECT_EQ(parts.inProgress(), 0);
    EXPECT_EQ(parts.bytes(), 0);
    // One-byte chunks in every message cannot pass the bound for all of them.
    for (int m = 0; m < R::maxMessages; ++m)
        for (qint64 seq = 0; seq < R::maxChunks; ++seq) parts.add(RelayFrame::Frame{{}, "p", QString::number(m), seq, false, "x"});
    EXPECT_EQ(parts.inProgress(), R::maxMessages);
    // Every message is full and none was dropped. Raising maxMessages, maxChunks or either cost
    // raises this sum, which must stay within maxTotalBytes.
    EXPECT_EQ(parts.bytes(), R::maxMessages * (R::messageCost + R::maxChunks * (1 + R::chunkCost)));
    EXPECT_LE(parts.bytes(), R::maxTotalBytes);
}

TEST(RelayFrame, PayloadsRoundTripAndBadOnesFail)
{
    const QJsonObject request{{"t", "req"}, {"method", "GET"}, {"path", "/olvek/hello?x=1"}};
    const auto p = RelayFrame::parsePayload(RelayFrame::payload(request, "body"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->method, "GET");
    EXPECT_EQ(p->path, "/olvek/hello?x=1");
    EXPECT_EQ(p->body, "body");
    // An empty head is still written as {}, so the four length bytes, high byte first, hold 2. The
    // size 6 is given because the literal starts with zero bytes.
    EXPECT_EQ(RelayFrame::payload({}, {}), QByteArray("\x00\x00\x00\x02{}", 6));

    // The body is empty, so chopping one byte below cuts into the head itself. The row that swaps
    // {} for [] keeps the length right, leaving the type as the only error.
    const QByteArray good = RelayFrame::payload(request, {});
    const struct {
        const char* what;
        QByteArray bytes;
    } bad[] = {
        {"three bytes", QByteArray(3, '\0')},
        {"shorter than its head", good.chopped(1)},
        {"head not an object", RelayFrame::payload({}, {}).replace("{}", "[]")},
        {"t not req", RelayFrame::payload({{"t", "res"}, {"method", "GET"}, {"path", "/"}}, {})},
        {"method a number", RelayFrame::payload({{"t", "req"}, {"method", 1}, {"path", "/"}}, {})},
        {"no path", RelayFrame::payload({{"t", "req"}, {"method", "GET"}}, {})},
    };
    for (const auto& b : bad) EXPECT_FALSE(RelayFrame::parsePayload(b.bytes)) << b.what;
}

TEST(RelayFrame, RoutesAndQueries)
{
    const auto r = RelayFrame::route("/olvek/pair?code=a%20b&code=second&plus=1+2&empty&x=");
    EXPECT_EQ(r.path, "/olvek/pair");
    EXPECT_EQ(r.query.value("code"), "a b");  // the first wins
    EXPECT_EQ(r.query.value("plus"), "1+2");  // a plus stays a plus
    // Checked apart from the value, since value() also gives an empty string for a missing name.
    EXPECT_TRUE(r.query.contains("empty"));
    EXPECT_EQ(r.query.value("empty"), "");
    EXPECT_EQ(r.query.value("x"), "");
    EXPECT_EQ(RelayFrame::route("/olvek/some%20thing").path, "/olvek/some thing");
    EXPECT_TRUE(RelayFrame::route("/olvek/hello").query.isEmpty());
}

TEST(RelayFrame, BearerTokens)
{
    // Places the headers under "headers", where bearer looks for them in the request's head.
    auto with = [](const QJsonObject& headers) { return RelayFrame::bearer({{"headers", headers}}); };
    // The header name and the scheme match in any letter case, and blanks around the token are
    // dropped.
    EXPECT_EQ(with({{"AuThOrIzAtIoN", "BeArEr tok  \t"}}), "tok");
    EXPECT_EQ(with({{"authorization", "bearer  spaced "}}), "spaced");
    EXPECT_FALSE(with({{"authorization", "Basic abc"}}));
    EXPECT_FALSE(with({{"authorization", "Bearer"}}));
    // One value of the wrong type refuses the whole set of headers, even with a good token beside
    // it.
    EXPECT_FALSE(with({{"authorization", "Bearer tok"}, {"x-other", 3}}));  // a value that is no text
    EXPECT_FALSE(with({{"other", "Bearer tok"}}));
    EXPECT_FALSE(RelayFrame::bearer({{"headers", "Bearer tok"}}));
    EXPECT_FALSE(RelayFrame::bearer({}));
}
