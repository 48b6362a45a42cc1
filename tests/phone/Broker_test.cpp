// The relay link against a relay of the test's own on 127.0.0.1: address, login,
// policy, back-off on the fake clock and one connection at a time.
#include "BrokerRelay.h"

TEST(Broker, AddressTable)
{
    struct Case {
        const char* address;
        const char* url;  // empty: no URL can be formed
        const char* host;
    };
    // In this table https alone becomes wss, and the other schemes, wss among them, become ws. One
    // trailing slash is dropped before /v1/connect is added, so "/base/" gives "/base/v1/connect"
    // while "/base//" keeps a slash and gives "/base//v1/connect". A port stays in the host, and a
    // query moves behind the new path.
    const Case cases[] = {
        {"https://relay.example/base/", "wss://relay.example/base/v1/connect", "relay.example"},
        {"https://relay.example/base//", "wss://relay.example/base//v1/connect", "relay.example"},
        {"http://relay.example:8080", "ws://relay.example:8080/v1/connect", "relay.example:8080"},
        {"https://relay.example:443/x", "wss://relay.example:443/x/v1/connect", "relay.example:443"},
        {"wss://relay.example/", "ws://relay.example/v1/connect", "relay.example"},
        {"ftp://relay.example/q?a=1", "ws://relay.example/q/v1/connect?a=1", "relay.example"},
        {"relay.example", "", ""},
    };
    for (const Case& c : cases) {
        const auto target = Broker::target(c.address);
        // The variant's alternative is asserted before it is read, since std::get on the wrong one
        // throws.
        if (!*c.url) {
            ASSERT_TRUE(std::holds_alternative<Broker::AddressProblem>(target)) << c.address;
            EXPECT_EQ(std::get<Broker::AddressProblem>(target), Broker::AddressProblem::noUrl) << c.address;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<Broker::Target>(target)) << c.address;
        EXPECT_EQ(std::get<Broker::Target>(target).url.toString().toStdString(), c.url);
        EXPECT_EQ(std::get<Broker::Target>(target).host.toStdString(), c.host);
    }
    // The unclosed IPv6 bracket fails in parsing itself, while the bare host name in the table
    // parses but yields no URL, hence two different problems.
    EXPECT_EQ(std::get<Broker::AddressProblem>(Broker::target("http://[::1")), Broker::AddressProblem::unparsable);
}

TEST(Broker, AddressComesFromTheEnvironmentThenTheSetting)
{
    // Spaces and tabs stand on both sides so that the last check shows the setting being trimmed,
    // unlike the variable.
    Defaults::shared().setText("dezuredadur.url", " \thttps://set.example \t");
    {
        ScopedEnv env("VESK_DEZUREDADUR", " https://env.example ");
        EXPECT_EQ(Broker::url(), " https://env.example ");  // untrimmed
    }
    // A variable that is set but empty counts as absent, so the setting is used.
    ScopedEnv empty("VESK_DEZUREDADUR", "");
    EXPECT_EQ(Broker::url(), "https://set.example");
}

TEST(Broker, KeysAreMadeOncePrivateAndRouteNamesThem)
{
    Link link;
    // The link is never started here: asking for the route is enough to make the keys.
    const std::optional<QJsonObject> route = link.broker->route();
    ASSERT_TRUE(route);
    const QString file = link.folder + "/dezuredadur-keys.json";
    struct stat st {};
    ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &st), 0);
    // The mask drops the file type bits of st_mode, leaving the permissions alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(link.folder.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(TestHome::logLines("dezuredadur: made this Mac's keys").size(), 1);

    const QJsonObject keys = *Json::readObject(file);
    // The file holds the private halves. The route must carry the public keys derived from them,
    // so both are computed here independently of the broker.
    const QByteArray sign = *Base64Url::decode(keys.value("sign").toString());
    const QByteArray box = *Base64Url::decode(keys.value("box").toString());
    EXPECT_EQ(*route, (QJsonObject{{"kind", "broker"},
                                   {"url", QString::fromUtf8(link.relay.address())},
                                   {"mac_id", Base64Url::encode(*Crypto::ed25519Public(sign))},
                                   {"mac_key", Base64Url::encode(*Crypto::x25519Public(box))}}));
    // 32 bytes are 256 bits, at 6 bits a character 42.67, so unpadded Base64url takes 43
    // characters.
    EXPECT_EQ(link.broker->id().size(), 43);

    // Another process reads the same keys back.
    Broker again(link.folder);
    // A second broker on the same folder plays the other process. Had it made keys of its own,
    // both values would differ.
    EXPECT_EQ(again.id(), link.broker->id());
    EXPECT_EQ(again.key(), link.broker->key());
}

TEST(Broker, DamagedKeysKeepTheRelayOffForTheProcess)
{
    Link link;
    QDir().mkpath(link.folder);
    const QString file = link.folder + "/dezuredadur-keys.json";
    // The JSON and the Base64url are well formed and "box" has its 32 bytes. Only "sign" is wrong,
    // one byte short, so it is the length check that must reject the file.
    const QByteArray damaged = "{\"sign\":\"" + Base64Url::encode(QByteArray(31, 's')).toUtf8() + "\",\"box\":\"" +
                               Base64Url::encode(QByteArray(32, 'b')).toUtf8() + "\"}";
    Files::writeAtomic(file, damaged, Files::Private);
    link.broker->start();
    EXPECT_EQ(link.broker->status(), "Can't read this computer's keys");
    EXPECT_FALSE(link.broker->route());
    EXPECT_EQ(TestHome::logLines("dezuredadur: can't read dezuredadur-keys.json; Dezuredadur stays off").size(), 1);
    // Repairing the file changes nothing until the next process.
    QFile::remove(file);
    link.broker->start();
    EXPECT_EQ(link.broker->status(), "Can't read this computer's keys");
    // The count is still one: the second start neither tries the file again nor repeats the
    // message.
    EXPECT_EQ(TestHome::logLines("dezuredadur: can't read").size(), 1);
    // No fresh keys take the removed file's place, so a damaged identity is not silently replaced
    // by a new one.
    EXPECT_EQ(Files::read(file), std::nullopt);
    EXPECT_TRUE(link.relay.sockets.isEmpty());
}

TEST(Broker, LogsInWithASignatureOverTheExactBytesAndPushesThePolicy)
{
    Link link;
    link.broker->start();
    EXPECT_EQ(link.broker->status(), "Connecting…");
    ASSERT_TRUE(link.online());
    EXPECT_EQ(link.relay.paths, QStringList{"/base/v1/connect"});
    // The list has one entry, so there was exactly one login and its signature verified.
    EXPECT_EQ(link.relay.signatureOk, QList<bool>{true});
    EXPECT_EQ(link.broker->status(), "Connected");
    EXPECT_EQ(TestHome::logLines("dezuredadur: online as "),
              QStringList{"dezuredadur: online as " + link.broker->id().left(8) + ", 0 paired"});
    const QJsonObject login = *Json::parseObject(link.relay.texts().first().toUtf8());
    EXPECT_EQ(login.value("t").toString(), "login");
    EXPECT_EQ(login.value("id").toString(), link.broker->id());
    // The policy goes out even with no phone paired and no code live, as two empty lists.
    EXPECT_EQ(link.relay.policies().first(), (QJsonObject{{"t", "policy"}, {"allow", QJsonArray()}, {"tickets", QJsonArray()}}));
    EXPECT_TRUE(QFileInfo::exists(link.folder + "/dezuredadur-holder.json"));

    // A live code gives one ticket, the SHA-256 of the code.
    link.olvek.pairing().newCode();
    link.broker->pushPolicy();
    // The push crosses a real socket, so the test waits for the relay to count it before reading
    // it.
    ASSERT_TRUE(link.until([&] { return link.relay.policies().size() == 2; }));
    const OlvekPairing::Code code = *link.olvek.pairing().code();
    // The hash travels as hex and the expiry as whole seconds since the epoch.
    EXPECT_EQ(link.relay.policies().last().value("tickets").toArray(),
              (QJsonArray{QJsonObject{{"hash", QString::fromLatin1(Crypto::sha256(code.value.toUtf8()).toHex())}, {"exp", code.exp.toSecsSinceEpoch()}}}));
    // At its expiry it gives none.
    link.clock.set(code.exp);
    // The clock stands exactly at the expiry, which pins the boundary: a code is live only before
    // that instant.
    link.broker->pushPolicy();
    ASSERT_TRUE(link.until([&] { return link.relay.policies().size() == 3; }));
    EXPECT_EQ(link.relay.policies().last().value("tickets").toArray(), QJsonArray());

    // Error frames are logged; the link stays.
    link.relay.last()->sendTextMessage(R"({"t":"error","error":"too many"})");
    link.relay.last()->sendTextMessage(R"({"t":"error"})");
    link.relay.last()->sendTextMessage(R"({"t":"other"})");
    // A frame without a text is logged as "?". Frames arrive in order, so once this line is there
    // the one for "too many" is too.
    ASSERT_TRUE(link.until([] { return TestHome::logLines("dezuredadur: ?").size() == 1; }));
    EXPECT_EQ(TestHome::logLines("dezuredadur: too many").size(), 1);
    EXPECT_TRUE(link.broker->connected());

    link.broker->stop();
    EXPECT_EQ(link.broker->status(), "Stopped");
    EXPECT_FALSE(link.broker->connected());
    // The holder file exists while the link runs and goes with stop().
    EXPECT_FALSE(QFileInfo::exists(link.folder + "/dezuredadur-holder.json"));
    // The broker's own status changes at once, but the relay learns of the close later, through
    // the event loop.
    ASSERT_TRUE(link.until([&] { return !link.relay.events.isEmpty() && link.relay.events.last().closed; }));
    EXPECT_EQ(link.relay.last()->closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
}

TEST(Broker, BadLoginsDropWithTheirReason)
{
    struct Case {
        Relay::Mode mode;
        const char* reason;
    };
    for (const Case& c : {Case{Relay::Mode::binaryChallenge, "the server's response was bad"},
                          Case{Relay::Mode::badNonce, "the server's response was bad"},
                          Case{Relay::Mode::refuseLogin, "authentication is required"}}) {
        Link link;
        // Drops are compared with the count before the start, so those of earlier rows cannot
        // satisfy the wait.
        const int before = link.drops();
        link.relay.mode = c.mode;
        link.broker->start();
        ASSERT_TRUE(link.until([&] { return link.drops() == before + 1; })) << c.reason;
        // Each row has a new broker, so its first drop names the shortest delay.
        EXPECT_EQ(TestHome::logLines("dezuredadur: disconnected").last(),
                  QString("dezuredadur: disconnected (") + c.reason + "); retry in 1 s");
        EXPECT_EQ(link.broker->status(), "Can't reach Dezuredadur; retrying");
        EXPECT_FALSE(link.broker->connected());
        link.broker->stop();
    }
}

TEST(Broker, BacksOffUpToThirtySecondsAndALoginResets)
{
    Link link;
    link.relay.mode = Relay::Mode::closeAtOnce;
    link.broker->start();
    // The delay doubles from 1 to 16; the next would be 32 and is held at 30, where it stays.
    const QList<int> delays{1, 2, 4, 8, 16, 30, 30};
    for (int i = 0; i < delays.size(); ++i) {
        ASSERT_TRUE(link.until([&] { return link.drops() == i + 1; })) << i;
        EXPECT_TRUE(TestHome::logLines("dezuredadur: disconnected").last().endsWith(
            "; retry in " + QString::number(delays[i]) + " s"));
        // Not a moment before its time.
        link.timers.advance(delays[i] * 1000 - 1);
        // In the first round the clock has moved 999 ms and there is still one socket; the last
        // millisecond brings the second.
        EXPECT_EQ(link.relay.sockets.size(), i + 1);
        link.timers.advance(1);
        ASSERT_TRUE(link.until([&] { return link.relay.sockets.size() == i + 2; })) << i;
    }
    // This one logs in: the next drop waits 1 s again.
    link.relay.mode = Relay::Mode::good;
    // The loop's last round opened an eighth connection, which is dropped like the others. The
    // changed mode serves the ninth, still due only after 30 s.
    ASSERT_TRUE(link.until([&] { return link.drops() == 8; }));
    link.timers.advance(30000);
    ASSERT_TRUE(link.online());
    // The login itself resets the delay, before any further drop.
    EXPECT_EQ(link.broker->retry(), 1.0);
    link.relay.last()->close();
    ASSERT_TRUE(link.until([&] { return link.drops() == 9; }));
    EXPECT_TRUE(TestHome::logLines("dezuredadur: disconnected").last().endsWith("; retry in 1 s"));
}

TEST(Broker, OneConnectionAtATime)
{
    Link link;
    link.broker->start();
    ASSERT_TRUE(link.online());
    // A start while running does nothing.
    link.broker->start();
    // The relay goes away: a reconnection is due in 1 s.
    link.relay.last()->close();
    ASSERT_TRUE(link.until([&] { return link.drops() == 1; }));
    // The user restarts before it falls due: one new connection.
    link.broker->stop();
    // The fake clock has not moved since the drop, so this connection comes from the start and not
    // from the pending retry.
    link.broker->start();
    ASSERT_TRUE(link.online());
    ASSERT_TRUE(link.until([&] { return link.relay.sockets.size() == 2 && link.broker->connected(); }));
    // The old reconnection falls due and finds a connection: nothing more.
    link.timers.advance(60000);
    // A surplus connection would show only once events are handled, so they get a turn before the
    // sockets are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(link.relay.sockets.size(), 2);
    EXPECT_TRUE(link.broker->connected());
    // Stopping by hand is not logged as a drop; the relay's close remains the only one.
    EXPECT_EQ(link.drops(), 1);
    // Only one watch runs, however often it starts.
    EXPECT_EQ(link.timers.pending(), 1);
}

TEST(Broker, WithoutAddressStartDoesNothingAndStopSaysOff)
{
    Link link;
    // The empty variable counts as absent, which leaves the broker without an address.
    ScopedEnv none("VESK_DEZUREDADUR", "");
    link.broker->start();
    EXPECT_FALSE(link.broker->running());
    // No retry is scheduled either, so nothing starts the link later by itself.
    EXPECT_EQ(link.timers.pending(), 0);
    EXPECT_FALSE(link.broker->route());
    EXPECT_FALSE(QFileInfo::exists(link.folder + "/dezuredadur-keys.json"));  // the keys are not touched
    link.broker->stop();
    // With an address the same call reports "Stopped".
    EXPECT_EQ(link.broker->status(), "Off");
}
