// Telegram files fetched from a fake Bot API: bounded, only real bodies, private, named by us.
#include "BotPeer.h"

#include "platform/Defaults.h"
#include "support/QtPrinting.h"
#include "telegram/Telegram.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The tests call the bridge's fetchFile through a small coroutine and look at what lands on disk.
// A fetch takes two requests: getFile turns the id into a remote path, then the file itself is
// read from that path. The outer optional in out says that the fetch has ended, the inner one
// holds the local path or nothing on refusal. Waiting is therefore done on the outer one.
QCoro::Task<> fetch(Telegram::Bridge* bridge, QString id, QString ext, std::optional<std::optional<QString>>* out)
{
    // id and ext are parameters by value, so the coroutine keeps its own copies when the caller's
    // temporaries are gone. bridge and out are plain pointers and must live until the fetch ends.
    auto fetching = bridge->api().fetchFile(id, ext);
    *out = co_await fetching;
}

}  // namespace

TEST(TelegramFiles, AFileIsTakenOnlyFromARealBodyBelowTheBound)
{
    struct Case {
        const char* name;
        QString remote;  // file_path
        LoopbackHttp::Reply reply;
        QString ext;     // asked for; empty: the file's own
        bool taken;
        QString suffix;
    };
    // An extension asked for replaces the remote one: file_4.png is saved as .jpg. Otherwise the
    // remote one is kept, unless it has capitals or is too long (nine letters here), which gives
    // .bin. The bound is exclusive: 19999999 bytes pass, 20000000 do not.
    const Case cases[] = {
        {"voice note", "voice/file_1.oga", {200, "OggS"}, "", true, ".oga"},
        {"no extension", "documents/file_2", {200, "x"}, "", true, ".bin"},
        {"upper case", "documents/file_3.ExE", {200, "x"}, "", true, ".bin"},
        {"too long an extension", "a/b.abcdefghi", {200, "x"}, "", true, ".bin"},
        {"a photo as asked", "photos/file_4.png", {200, "img"}, "jpg", true, ".jpg"},
        {"just below the bound", "photos/big.jpg", {200, QByteArray(19999999, 'p')}, "jpg", true, ".jpg"},
        {"at the bound", "photos/bigger.jpg", {200, QByteArray(20000000, 'p')}, "jpg", false, ""},
        {"an error page", "photos/gone.jpg", {404, "<html>Not Found</html>"}, "jpg", false, ""},
        {"an empty body", "photos/empty.jpg", {200, ""}, "jpg", false, ""},
    };
    for (const Case& c : cases) {
        BotPeer bot;
        Defaults::shared().set(Telegram::onKey, false);
        BotPeer::writeSettings(R"({"token":"1:a","owner":1,"chat":1})");
        bot.bridge().load();
        bot.peer.answer("/bot1:a/getFile", BotPeer::ok(QJsonObject{{"file_id", "F"}, {"file_path", c.remote}}));
        bot.peer.answer("/file/bot1:a/" + c.remote.toLatin1(), c.reply);
        std::optional<std::optional<QString>> out;
        fetch(&bot.bridge(), "F", c.ext, &out);
        ASSERT_TRUE(bot.until([&] { return out.has_value(); })) << c.name;
        EXPECT_EQ(out->has_value(), c.taken) << c.name;
        EXPECT_EQ(BotPeer::body(bot.peer.requestsTo("/getFile")[0]).value("file_id").toString(), "F");
        // Refused cases have no path to check. The second test also keeps **out from being read
        // when the check above has failed.
        if (!c.taken || !*out) continue;
        const QString path = **out;
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("vesk-tg-")) << c.name;
        EXPECT_TRUE(path.endsWith(c.suffix)) << c.name << path.toStdString();
        // Qt reports the owner's rights a second time as the current user's, so a file with mode
        // 0600 shows all four flags.
        EXPECT_EQ(QFile(path).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
            << c.name;
        EXPECT_EQ(QFileInfo(path).size(), c.reply.body.size());
        QFile::remove(path);
    }
}

TEST(TelegramFiles, WithoutATokenOrAPathNothingIsFetched)
{
    BotPeer bot;
    Defaults::shared().set(Telegram::onKey, false);
    std::optional<std::optional<QString>> out;
    fetch(&bot.bridge(), "F", "jpg", &out);
    // No waiting here: without a token the coroutine ends before it ever suspends, so out is
    // filled when fetch() returns.
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, std::nullopt);
    EXPECT_TRUE(bot.peer.requests.isEmpty());

    BotPeer::writeSettings(R"({"token":"1:a","owner":1,"chat":1})");
    bot.bridge().load();
    bot.peer.answer("/bot1:a/getFile", BotPeer::ok(QJsonObject{{"file_id", "F"}}));
    // The old result must go, or the wait below would end at once on it.
    out.reset();
    fetch(&bot.bridge(), "F", "jpg", &out);
    ASSERT_TRUE(bot.until([&] { return out.has_value(); }));
    EXPECT_EQ(*out, std::nullopt);
    // The one request is getFile. Its answer has no file_path, so no download is tried.
    EXPECT_EQ(bot.peer.requests.size(), 1);
}
