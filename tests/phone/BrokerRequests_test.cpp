// Requests from a phone sealed end to end through the relay: pairing, duplicates,
// reassembly, replays after a restart and what strangers cost.
#include "BrokerRelay.h"

#include <QCryptographicHash>
#include <dlfcn.h>


// Syncs of the whole test program, counted on their way to the system.
int s_syncs = 0;

extern "C" int fdatasync(int fd)
{
    ++s_syncs;
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
    return real(fd);
}

extern "C" int fsync(int fd)
{
    ++s_syncs;
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

// Writes to files of the whole test program (not to sockets or pipes), counted the same way.
int s_fileWrites = 0;

extern "C" ssize_t write(int fd, const void* bytes, size_t size)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ++s_fileWrites;
    static const auto real = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(::dlsym(RTLD_NEXT, "write"));
    return real(fd, bytes, size);
}

TEST(Broker, PairingThroughTheRelayAdmitsThePhoneBeforeTheAnswer)
{
    Link link;
    Phone phone;
    link.broker->start();
    ASSERT_TRUE(link.online());
    link.olvek.pairing().newCode();
    const QString code = link.olvek.pairing().code()->value;

    // An unknown sender's other requests get no answer at all.
    link.relay.last()->sendBinaryMessage(phone.request(*link.broker, "GET", "/olvek/hello"));
    link.relay.last()->sendBinaryMessage(
        phone.request(*link.broker, "POST", "/olvek/pair?from=relay", "{\"code\":\"" + code.toUtf8() + "\"}"));
    ASSERT_TRUE(link.until([&] { return link.relay.binaries() == 1; }));

    const auto answers = phone.answers(*link.broker, link.relay);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].head.value("t").toString(), "res");
    EXPECT_EQ(answers[0].head.value("status").toInt(), 200);
    EXPECT_EQ(answers[0].head.value("headers").toObject(), (QJsonObject{{"Content-Type", "application/json"}}));
    const QJsonObject reply = *Json::parseObject(answers[0].body);
    const QString deviceId = reply.value("device_id").toString();
    ASSERT_FALSE(deviceId.isEmpty());
    EXPECT_EQ(link.broker->peers().value(phone.id()), (RelayPeer{phone.key(), deviceId}));
    EXPECT_EQ(TestHome::logLines("dezuredadur: POST /olvek/pair"), QStringList{"dezuredadur: POST /olvek/pair → 200"});
    EXPECT_TRUE(TestHome::logLines("dezuredadur: GET").isEmpty());

    // The policy naming the phone left before the answer.
    qsizetype policyAt = -1, answerAt = -1;
    for (qsizetype i = 0; i < link.relay.events.size(); ++i) {
        const Event& e = link.relay.events[i];
        if (!e.binary.isEmpty() && answerAt < 0) answerAt = i;
        if (e.text.contains(phone.id()) && policyAt < 0) policyAt = i;
    }
    EXPECT_GE(policyAt, 0);
    EXPECT_LT(policyAt, answerAt);
    // The file has it too.
    const QJsonObject peers = *Json::readObject(link.folder + "/broker-peers.json");
    EXPECT_EQ(peers, (QJsonObject{{phone.id(), QJsonObject{{"key", phone.key()}, {"device_id", deviceId}}}}));

    // Now known: a bearer in any letter case reaches the phone interface; the
    // frame's own key is ignored for a known sender.
    const QString token = reply.value("token").toString();
    link.relay.last()->sendBinaryMessage(
        phone.request(*link.broker, "GET", "/olvek/hello", {}, {{"AUTHORIZATION", "BEARER " + token + "  "}}, false));
    ASSERT_TRUE(link.until([&] { return link.relay.binaries() == 2; }));
    EXPECT_EQ(phone.answers(*link.broker, link.relay).last().head.value("status").toInt(), 200);

    // Unpairing through the relay: the answer, then the policy without the phone.
    link.relay.last()->sendBinaryMessage(
        phone.request(*link.broker, "DELETE", "/olvek/device", {}, {{"authorization", "Bearer " + token}}));
    ASSERT_TRUE(link.until([&] { return link.relay.binaries() == 3 && link.broker->peers().isEmpty(); }));
    ASSERT_TRUE(link.until([&] { return link.relay.policies().last().value("allow").toArray().isEmpty(); }));
    qsizetype lastAnswer = -1, lastPolicy = -1;
    for (qsizetype i = 0; i < link.relay.events.size(); ++i) {
        if (!link.relay.events[i].binary.isEmpty()) lastAnswer = i;
        if (link.relay.events[i].text.contains("\"policy\"")) lastPolicy = i;
    }
    EXPECT_LT(lastAnswer, lastPolicy);
    EXPECT_EQ(Json::readObject(link.folder + "/broker-peers.json"), QJsonObject());
}

TEST(Broker, ADuplicateIsAnsweredOnce)
{
    Link link;
    Phone phone;
    link.broker->start();
    ASSERT_TRUE(link.online());
    link.olvek.pairing().newCode();
    const QByteArray wrong = phone.request(*link.broker, "POST", "/olvek/pair", "{\"code\":\"wrong\"}");
    link.relay.last()->sendBinaryMessage(wrong);
    link.relay.last()->sendBinaryMessage(wrong);
    // A sealed message that does not open is dropped without being remembered.
    QByteArray broken = phone.request(*link.broker, "POST", "/olvek/pair", "{}");
    broken[broken.size() - 1] = char(broken[broken.size() - 1] ^ 1);
    link.relay.last()->sendBinaryMessage(broken);
    link.relay.last()->sendBinaryMessage(phone.request(*link.broker, "POST", "/olvek/pair", "{}"));
    ASSERT_TRUE(link.until([&] { return link.relay.binaries() == 2; }));
    const auto answers = phone.answers(*link.broker, link.relay);
    EXPECT_EQ(answers[0].head.value("status").toInt(), 403);
    EXPECT_EQ(answers[1].head.value("status").toInt(), 400);
    EXPECT_TRUE(link.broker->peers().isEmpty());
}

TEST(Broker, AFramesCostDoesNotGrowWithTheMessagesInProgress)
{
    Link link;
    link.broker->start();
    ASSERT_TRUE(link.online());
    link.olvek.pairing().newCode();
    // A stranger's pairing cut into one-byte frames, behind `others` messages that never finish.
    const auto answeredAfter = [&](int others) {
        for (int i = 0; i < others; ++i) {
            const QByteArray json = QJsonDocument(QJsonObject{{"from", "idle"}, {"id", QString::number(i)}, {"seq", 0}})
                                        .toJson(QJsonDocument::Compact);
            link.relay.last()->sendBinaryMessage(QByteArray(1, '\0') + char(json.size()) + json + "chunk");
        }
        EXPECT_TRUE(link.until([&] { return link.broker->messages().inProgress() >= others; }));
        Phone phone;
        const QByteArray whole = phone.request(*link.broker, "POST", "/olvek/pair", R"({"code":"wrong","pad":")" + QByteArray(2500, 'p') + "\"}");
        const int length = (quint8(whole[0]) << 8) | quint8(whole[1]);
        const QJsonObject header = QJsonDocument::fromJson(whole.mid(2, length)).object();
        const QByteArray sealed = whole.mid(2 + length);
        const int before = link.relay.binaries();
        QElapsedTimer took;
        took.start();
        for (qsizetype seq = 0; seq < sealed.size(); ++seq) {
            QJsonObject h = header;
            h.insert("seq", seq);
            h.insert("last", seq == sealed.size() - 1);
            const QByteArray json = QJsonDocument(h).toJson(QJsonDocument::Compact);
            link.relay.last()->sendBinaryMessage(QByteArray(1, char(json.size() >> 8)) + char(json.size() & 0xff) + json + sealed.mid(seq, 1));
        }
        EXPECT_TRUE(link.until([&] { return link.relay.binaries() == before + 1; }));
        return took.elapsed();
    };
    // The better of two runs each, as the machine is shared.
    const qint64 alone = std::min(answeredAfter(0), answeredAfter(0));
    const qint64 crowded = std::min(answeredAfter(RelayFrame::Reassembly::maxMessages - 1),
                                    answeredAfter(RelayFrame::Reassembly::maxMessages - 1));
    std::printf("%lld ms alone, %lld ms behind %d messages in progress\n", qlonglong(alone), qlonglong(crowded),
                RelayFrame::Reassembly::maxMessages - 1);
    EXPECT_LT(crowded, 3 * alone + 300);
}

TEST(Broker, ADropDiscardsHalfReceivedMessages)
{
    Link link;
    link.broker->start();
    ASSERT_TRUE(link.online());
    const QByteArray json = R"({"from":"p","id":"m","seq":0})";
    link.relay.last()->sendBinaryMessage(QByteArray(1, '\0') + char(json.size()) + json + "chunk");
    ASSERT_TRUE(link.until([&] { return link.broker->messages().inProgress() == 1; }));
    link.relay.last()->close();
    ASSERT_TRUE(link.until([&] { return link.drops() == 1; }));
    EXPECT_EQ(link.broker->messages().inProgress(), 0);
}

TEST(Broker, ARecordedRequestIsNotCarriedOutAgainAfterARestart)
{
    auto link = std::make_unique<Link>();
    Phone phone;
    link->broker->start();
    ASSERT_TRUE(link->online());
    link->olvek.pairing().newCode();
    link->relay.last()->sendBinaryMessage(
        phone.request(*link->broker, "POST", "/olvek/pair", "{\"code\":\"" + link->olvek.pairing().code()->value.toUtf8() + "\"}"));
    ASSERT_TRUE(link->until([&] { return link->relay.binaries() == 1; }));
    const QString token = Json::parseObject(phone.answers(*link->broker, link->relay)[0].body)->value("token").toString();
    const QJsonObject bearer{{"authorization", "Bearer " + token}};

    // What the relay records: a push token set, then a later one.
    const QByteArray first = phone.request(*link->broker, "POST", "/olvek/push", R"({"voip":")" + QByteArray(64, 'a') + "\"}", bearer);
    link->relay.last()->sendBinaryMessage(first);
    link->relay.last()->sendBinaryMessage(
        phone.request(*link->broker, "POST", "/olvek/push", R"({"voip":")" + QByteArray(64, 'b') + "\"}", bearer));
    ASSERT_TRUE(link->until([&] { return link->relay.binaries() == 3; }));
    ASSERT_EQ(link->olvek.devices().size(), 1);
    EXPECT_EQ(link->olvek.devices()[0].voip, QString(64, u'b'));

    // The program ends and starts again; the relay replays the first request.
    link.reset();
    Link again;
    again.broker->start();
    ASSERT_TRUE(again.online());
    ASSERT_EQ(again.olvek.devices().size(), 1);
    again.relay.last()->sendBinaryMessage(first);
    // A fresh request after it is still answered, so the replay had its turn first.
    again.relay.last()->sendBinaryMessage(phone.request(*again.broker, "GET", "/olvek/hello", {}, bearer));
    ASSERT_TRUE(again.until([&] { return again.relay.binaries() == 1; }));
    EXPECT_EQ(phone.answers(*again.broker, again.relay)[0].head.value("status").toInt(), 200);
    EXPECT_EQ(again.olvek.devices()[0].voip, QString(64, u'b'));
    EXPECT_EQ(TestHome::logLines("dezuredadur: POST /olvek/push").size(), 2);

    // What identifies handled requests is the relay's own private file.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(again.folder + "/dezuredadur-seen.txt").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Broker, StrangersWaitOnNoDiskAndNeverPushOutAPairedPhonesRecord)
{
    Link link;
    Phone phone;
    link.broker->start();
    ASSERT_TRUE(link.online());
    link.olvek.pairing().newCode();
    link.relay.last()->sendBinaryMessage(
        phone.request(*link.broker, "POST", "/olvek/pair", "{\"code\":\"" + link.olvek.pairing().code()->value.toUtf8() + "\"}"));
    ASSERT_TRUE(link.until([&] { return link.relay.binaries() == 1; }));
    const QString token = Json::parseObject(phone.answers(*link.broker, link.relay)[0].body)->value("token").toString();
    const QJsonObject bearer{{"authorization", "Bearer " + token}};
    const QByteArray first = phone.request(*link.broker, "POST", "/olvek/push", R"({"voip":")" + QByteArray(64, 'a') + "\"}", bearer);
    link.relay.last()->sendBinaryMessage(first);
    ASSERT_TRUE(link.until([&] { return link.relay.binaries() == 2; }));

    // Throwaway senders: each tries a pairing with a wrong code, or asks what a stranger may not.
    const int flood = int(RelaySeen::maxStrangers) + 300;
    const int syncsBefore = s_syncs;
    const int writesBefore = s_fileWrites;
    QElapsedTimer took;
    took.start();
    for (int i = 0; i < flood; ++i) {
        Phone stranger;
        link.relay.last()->sendBinaryMessage(stranger.request(*link.broker, "POST", "/olvek/pair", R"({"code":"wrong"})"));
        if (i % 4 == 0) link.relay.last()->sendBinaryMessage(stranger.request(*link.broker, "GET", "/olvek/hello"));
        if (i % 64 == 0) QCoreApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.relay.binaries() == 2 + flood; }, 120000));
    const int writes = s_fileWrites - writesBefore;
    std::printf("%d strangers answered in %lld ms, %d syncs, %d file writes\n", flood, qlonglong(took.elapsed()),
                s_syncs - syncsBefore, writes);
    EXPECT_EQ(s_syncs - syncsBefore, 0);
    // Their records and log lines are written many at once, not one write each.
    EXPECT_LT(writes, flood / 16);

    // The paired phone's request is still known: its replay is not carried out.
    link.relay.last()->sendBinaryMessage(first);
    link.relay.last()->sendBinaryMessage(phone.request(*link.broker, "GET", "/olvek/hello", {}, bearer));
    ASSERT_TRUE(link.until([&] { return link.relay.binaries() == 3 + flood; }));
    EXPECT_EQ(TestHome::logLines("dezuredadur: POST /olvek/push").size(), 1);

    // Kept apart and bounded, after a restart too.
    RelaySeen again(link.folder + "/dezuredadur-seen.txt");
    EXPECT_EQ(again.size(), 3);
    EXPECT_EQ(again.strangers(), RelaySeen::maxStrangers);
    const qsizetype lines = Files::read(again.strangersPath()).value_or(QByteArray()).count('\n');
    EXPECT_LE(lines, RelaySeen::maxStrangers);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(again.strangersPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Throwaway senders flood the relay, the paired phone asking behind all of them:
// its request is handled ahead of their backlog, whose answers follow a few at a
// time; and their list keeps its bound, cut to it again when the link starts.
TEST(Broker, APairedPhoneGoesAheadOfAStrangersFlood)
{
    Link link;
    Phone phone;
    link.broker->start();
    ASSERT_TRUE(link.online());
    link.olvek.pairing().newCode();
    link.relay.last()->sendBinaryMessage(
        phone.request(*link.broker, "POST", "/olvek/pair", "{\"code\":\"" + link.olvek.pairing().code()->value.toUtf8() + "\"}"));
    ASSERT_TRUE(link.until([&] { return link.relay.binaries() == 1; }));
    const QString token = Json::parseObject(phone.answers(*link.broker, link.relay)[0].body)->value("token").toString();
    const QJsonObject bearer{{"authorization", "Bearer " + token}};

    const int flood = 2000;
    QList<QByteArray> frames;
    for (int i = 0; i < flood; ++i) {
        Phone stranger;
        frames << stranger.request(*link.broker, "POST", "/olvek/pair", R"({"code":"wrong"})");
    }
    // All in one burst, the phone's last.
    for (const QByteArray& f : frames) link.relay.last()->sendBinaryMessage(f);
    link.relay.last()->sendBinaryMessage(phone.request(*link.broker, "GET", "/olvek/hello", {}, bearer));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.relay.binaries() == 2 + flood; }, 120000));
    // Where the phone's answer stands among those sent after the flood came.
    int at = -1, n = -1;
    for (const Event& e : link.relay.events) {
        if (e.binary.isEmpty()) continue;
        if (++n == 0) continue;  // the pairing's
        const int length = (quint8(e.binary[0]) << 8) | quint8(e.binary[1]);
        if (QJsonDocument::fromJson(e.binary.mid(2, length)).object().value("to").toString() == phone.id()) at = n - 1;
    }
    // The phone's request is handled as soon as it comes, not after the strangers' that came first.
    std::printf("the phone answered after %d of %d strangers\n", at, flood);
    EXPECT_GE(at, 0);
    EXPECT_LT(at, flood / 2);
    EXPECT_EQ(TestHome::logLines("dezuredadur: GET /olvek/hello"), QStringList{"dezuredadur: GET /olvek/hello → 200"});
    EXPECT_EQ(link.broker->messages().strangersWaiting(), 0);

    // The list as another run left it, past its bound: cut when the link starts, before any message.
    const QString path = link.folder + "/dezuredadur-strangers.txt";
    QByteArray more;
    const QByteArray when = QByteArray::number(link.clock.now().toSecsSinceEpoch());
    for (int i = 0; i < RelaySeen::maxStrangers; ++i)
        more += when + ' ' + QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Md5).toHex() + '\n';
    link.broker.reset();
    ASSERT_TRUE(Files::writeAtomic(path, Files::read(path).value_or(QByteArray()) + more, Files::Private));
    ASSERT_GT(Files::read(path).value_or(QByteArray()).count('\n'), RelaySeen::maxStrangers);
    Broker again(link.folder, link.timers.schedule());
    again.setOlvek(&link.olvek);
    again.start();
    EXPECT_EQ(Files::read(path).value_or(QByteArray()).count('\n'), RelaySeen::maxStrangers);
}

TEST(Broker, HandledRequestsAreKeptByAgeNotByCount)
{
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::systemTimeZone())};
    const QString file = TestHome::dataFolder() + "/olvek-seen/dezuredadur-seen.txt";
    {
        RelaySeen seen(file);
        EXPECT_TRUE(seen.add("phone|old"));
        clock.advance(24 * 3600);
        for (int i = 0; i < 5000; ++i) ASSERT_TRUE(seen.add("phone|" + QString::number(i)));
        EXPECT_FALSE(seen.add("phone|old"));
        EXPECT_FALSE(seen.add("phone|17"));
    }
    {
        // After a restart too, for as long as it is kept.
        RelaySeen seen(file);
        EXPECT_TRUE(seen.contains("phone|old"));
        EXPECT_TRUE(seen.contains("phone|4999"));
        EXPECT_EQ(seen.size(), 5001);
    }
    clock.advance(qint64(RelaySeen::keepDays - 1) * 24 * 3600 + 1);
    {
        RelaySeen seen(file);
        EXPECT_FALSE(seen.contains("phone|old"));
        EXPECT_TRUE(seen.contains("phone|0"));
        EXPECT_EQ(seen.size(), 5000);
    }
    // A file that cannot be read records nothing, so nothing is carried out.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::WriteOwner));
    if (::access(QFile::encodeName(file).constData(), R_OK) != 0) {
        RelaySeen seen(file);
        EXPECT_FALSE(seen.add("phone|new"));
    }
}
