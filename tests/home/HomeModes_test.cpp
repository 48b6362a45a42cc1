// A fresh home after a session: everything the program wrote there, in the
// temporary folder and in the runtime folder is its owner's alone.
#include "teamchat/chats/GroupRoster.h"
#include "telegram/BotPeer.h"

#include "agents/AgentStore.h"
#include "agents/FileStamp.h"
#include "agents/RunCache.h"
#include "app/Flavor.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Log.h"
#include "phone/Broker.h"
#include "phone/FakeComputerName.h"
#include "phone/HttpRequest.h"
#include "phone/Olvek.h"
#include "phone/PhoneTalk.h"
#include "phone/RelayClaim.h"
#include "phone/RelayPeers.h"
#include "phone/RelaySeen.h"
#include "platform/Defaults.h"
#include "platform/InstanceChannel.h"
#include "platform/Instances.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"
#include "telegram/Telegram.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <sys/stat.h>

namespace {

// Every path under the folders, links not followed.
QSet<QString> entriesUnder(const QStringList& roots)
{
    QSet<QString> all;
    for (const QString& root : roots) {
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) all.insert(it.next());
    }
    return all;
}

// What is wrong with a path's mode, or nothing: folders 0700, anything else 0600
// (a socket 0700 at most), but the desktop's launcher stays readable.
QString fault(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};  // gone meanwhile
    const mode_t mode = st.st_mode & 07777;
    auto octal = [](mode_t m) { return QStringLiteral("0") + QString::number(m, 8); };
    if (S_ISLNK(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return mode == 0700 ? QString() : path + QStringLiteral(" is a folder of mode ") + octal(mode);
    if (path.endsWith(QStringLiteral(".desktop"))) return {};
    if (S_ISSOCK(st.st_mode)) return (mode & 077) == 0 ? QString() : path + QStringLiteral(" is a socket of mode ") + octal(mode);
    return mode == 0600 ? QString() : path + QStringLiteral(" is a file of mode ") + octal(mode);
}

}  // namespace

TEST(HomeModes, EverythingASessionWritesIsTheOwnersAlone)
{
    const QStringList roots{TestHome::path(), QDir::tempPath(), qEnvironmentVariable("XDG_RUNTIME_DIR")};
    // The test's own files are written as its owner's alone, so only what the program
    // made or opened up can fail.
    const QSet<QString> before = entriesUnder(roots);

    BotPeer bot;
    Defaults::shared().set(Telegram::onKey, false);
    ASSERT_TRUE(Files::writeAtomic(Telegram::Bridge::file(), R"({"token":"1:a","owner":1,"chat":1})", Files::Private));
    const QSet<QString> setUp = entriesUnder(roots) - before;

    // The log, the settings, a running instance and its channel.
    Log::line(QStringLiteral("sweep: a session begins"));
    Defaults::shared().setText(QStringLiteral("sweep.note"), QStringLiteral("kept"));
    Instances::registerSelf(QStringLiteral("app.sweep"), QStringLiteral("1.0"));
    InstanceChannel channel(InstanceChannel::pathFor(QStringLiteral("app.sweep")));
    ASSERT_EQ(channel.claim({}), InstanceChannel::Claim::ours);

    // The agents' mode, kept in a file of its own.
    AgentStore::shared().setMode(QStringLiteral("focus"));

    // A group chat's roster and the run cache of a folder of runs.
    ASSERT_TRUE(GroupRoster::saveRoster(QStringLiteral("sweep-group"), {QStringLiteral("Ana"), QStringLiteral("Bo")}));
    const QString runs = Flavor::data() + QStringLiteral("/agents/sweep/runs");
    ASSERT_TRUE(Files::makeFolder(runs));
    const std::optional<FileStamp> stamp = FileStamp::of(runs);
    ASSERT_TRUE(stamp);
    const QString cacheFolder = RunCache::folderFor(Flavor::data());
    ASSERT_TRUE(RunCache::write(RunCache::fileFor(cacheFolder, runs), runs, *stamp, {}));

    // The phone's side: this computer's keys, its devices, the relay's peers, the
    // requests it handled, its claim on the relay, and the calls' trace.
    const QString phone = Olvek::dir();
    FakeComputerName name{QStringLiteral("Studio")};
    ScopedEnv relay("VESK_DEZUREDADUR", "http://127.0.0.1:9/");
    Broker broker(phone);
    ASSERT_TRUE(broker.route());
    Olvek olvek(phone);
    olvek.pairing().newCode();
    const HttpReply paired = QCoro::waitFor(olvek.requests().handle(QStringLiteral("POST"), QStringLiteral("/olvek/pair"), {}, std::nullopt,
                                                         "{\"code\":\"" + olvek.pairing().code()->value.toUtf8() + "\"}"));
    ASSERT_EQ(paired.status, 200) << paired.body.constData();
    ASSERT_TRUE(RelayPeers(phone + QStringLiteral("/broker-peers.json")).save({}));
    RelaySeen seen(phone + QStringLiteral("/dezuredadur-seen.txt"));
    ASSERT_TRUE(seen.add(QStringLiteral("peer|message-1")));
    RelayClaim::write(phone);
    PhoneTalk::trace(QStringLiteral("sweep: a call's line"));

    // Telegram: the bridge starts, claims the polling, reads an update and keeps its offset.
    bot.peer.answer("/bot1:a/getMe", BotPeer::ok(QJsonObject()));
    bot.peer.answer("/bot1:a/setMyCommands", BotPeer::ok(true));
    bot.peer.answerInTurn("/bot1:a/getUpdates", {BotPeer::ok(QJsonArray{QJsonObject{{"update_id", 7}}})});
    bot.bridge().start();
    ASSERT_TRUE(bot.until([&] { return bot.bridge().offset() == 8; }));
    bot.finish();

    const QSet<QString> written = entriesUnder(roots) - before - setUp;
    // The sweep saw the session's files, so a quiet result means something.
    for (const QString& expected : {TestHome::logPath(), Defaults::shared().path(), Telegram::Bridge::file(),
                                    phone + QStringLiteral("/dezuredadur-keys.json"), olvek.file(), seen.path(),
                                    RunCache::fileFor(cacheFolder, runs), PhoneTalk::traceFile()})
        EXPECT_TRUE(written.contains(expected) || setUp.contains(expected)) << expected.toStdString();

    QStringList faults;
    for (const QString& path : written + setUp)
        if (const QString f = fault(path); !f.isEmpty()) faults << f;
    faults.sort();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
