// The bridge's stored settings: telegram.json read and written as the bot's own file.
#include "BotPeer.h"

#include "platform/Defaults.h"
#include "support/LogLines.h"
#include "telegram/Telegram.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Checks what the Telegram bridge takes from telegram.json, what it writes back and which mode the
// file ends up with. The tests put the file in place before a Bridge is built or started, because
// building one already narrows an open file, and save() keeps stored values even when load() was
// never called. Most cases store the switch as off, so that an owner in the file does not turn the
// bridge on. modeOf gives the permission bits, or -1 when stat fails, so a missing file cannot
// pass for a mode.
int modeOf(const QString& path)
{
    struct stat s {};
    if (::stat(QFile::encodeName(path).constData(), &s) != 0) return -1;
    return int(s.st_mode & 0777);
}

}  // namespace

TEST(TelegramSettings, TheFileLoadsAsStoredAndIsWrittenBackSortedAndPrivate)
{
    struct Case {
        const char* stored;
        bool loads;
        const char* written;  // after save(), compact
    };
    // The third row shows topics filtered one by one: "a":5 is a number and stays, "b":"x" is not
    // and goes. In the fourth a group without topics gains an empty object on save. A token
    // without a colon, an empty token, an array and broken JSON all make load() return false.
    const Case cases[] = {
        // An "owner" that is no number loads as no owner.
        {R"({"token":"123:abc","owner":"111","chat":111})", true, R"({"chat":111,"token":"123:abc"})"},
        // Topics go only with a group.
        {R"({"token":"123:abc","topics":{"a":5}})", true, R"({"token":"123:abc"})"},
        {R"({"token":"123:abc","group":-100,"topics":{"a":5,"b":"x"}})", true,
         R"({"group":-100,"token":"123:abc","topics":{"a":5}})"},
        {R"({"token":"123:abc","group":-100})", true, R"({"group":-100,"token":"123:abc","topics":{}})"},
        {R"({"session":"s1","token":"1:x","owner":7,"owner_name":"@ana","business":"b"})", true,
         R"({"business":"b","owner":7,"owner_name":"@ana","session":"s1","token":"1:x"})"},
        {R"({"token":"123abc","owner":111})", false, nullptr},
        {R"({"token":""})", false, nullptr},
        {R"(["token"])", false, nullptr},
        {R"({)", false, nullptr},
    };
    for (const Case& c : cases) {
        Owner owner;
        // With nothing stored for the switch, a usable token and an owner count as on, so the off
        // state is stored explicitly.
        Defaults::shared().set(Telegram::onKey, false);
        BotPeer::writeSettings(c.stored);
        Telegram::Bridge bridge;
        EXPECT_EQ(bridge.load(), c.loads) << c.stored;
        // The refused rows have no expected text; going on would build a QByteArray from null and
        // save a bridge that loaded nothing.
        if (!c.written) continue;
        bridge.save();
        // An unreadable file becomes empty text here, so it fails the comparisons below instead of
        // dereferencing an empty optional.
        const QByteArray text = Files::read(Telegram::Bridge::file()).value_or(QByteArray());
        // Parsing and printing again drops the layout, so this compares content. The next check
        // needs the raw text, where the indent is still visible.
        EXPECT_EQ(QJsonDocument::fromJson(text).toJson(QJsonDocument::Compact), QByteArray(c.written)) << c.stored;
        EXPECT_TRUE(text.contains("\n    \"token\"")) << "pretty-printed";
        EXPECT_EQ(modeOf(Telegram::Bridge::file()), 0600) << c.stored;
    }
}

TEST(TelegramSettings, WithoutATokenTheFileHoldsAnEmptyOneAndAnOpenFileIsNarrowed)
{
    Owner owner;
    Defaults::shared().set(Telegram::onKey, false);
    QDir().mkpath(QFileInfo(Telegram::Bridge::file()).absolutePath());
    Files::writeAtomic(Telegram::Bridge::file(), "{}", Files::Public);
    // Without this the 0600 at the end would prove nothing, as the file might have been private
    // from the start.
    ASSERT_EQ(modeOf(Telegram::Bridge::file()), 0644);
    Telegram::Bridge bridge;
    bridge.save();
    // The stored object had no token, yet the key is written with an empty string.
    EXPECT_EQ(QJsonDocument::fromJson(*Files::read(Telegram::Bridge::file())).object(),
              QJsonObject({{"token", ""}}));
    EXPECT_EQ(modeOf(Telegram::Bridge::file()), 0600);
}

TEST(TelegramSettings, AnOpenFileIsNarrowedAtStartThoughNothingIsSaved)
{
    Owner owner;
    Defaults::shared().set(Telegram::onKey, false);
    QDir().mkpath(QFileInfo(Telegram::Bridge::file()).absolutePath());
    const QByteArray stored = R"({"token":"1:a","owner":1})";
    Files::writeAtomic(Telegram::Bridge::file(), stored, Files::Public);
    Files::writeAtomic(Telegram::Bridge::owedFile(), "{}", Files::Public);
    ASSERT_EQ(modeOf(Telegram::Bridge::file()), 0644);
    // Building the bridge is the only step between the two mode checks: no load, save or start is
    // needed for the narrowing, and the owed file gets it too.
    Telegram::Bridge bridge;
    EXPECT_EQ(modeOf(Telegram::Bridge::file()), 0600);
    EXPECT_EQ(modeOf(Telegram::Bridge::owedFile()), 0600);
    // Compared byte for byte: only the mode changes, and the compact text is not rewritten in the
    // pretty-printed form that save() uses.
    EXPECT_EQ(Files::read(Telegram::Bridge::file()), std::optional<QByteArray>(stored));
    // A link is left as it is, and so is what it points at.
    const QString elsewhere = QFileInfo(Telegram::Bridge::file()).absolutePath() + "/elsewhere.json";
    Files::writeAtomic(elsewhere, stored, Files::Public);
    // The link needs a free name, so the real file has to go first.
    QFile::remove(Telegram::Bridge::file());
    ASSERT_TRUE(QFile::link(elsewhere, Telegram::Bridge::file()));
    Telegram::Bridge again;
    EXPECT_EQ(modeOf(elsewhere), 0644);
}

TEST(TelegramSettings, TheFolderIsMadeWhenMissing)
{
    Owner owner;
    Defaults::shared().set(Telegram::onKey, false);
    QDir(QFileInfo(Telegram::Bridge::file()).absolutePath()).removeRecursively();
    Telegram::Bridge bridge;
    bridge.save();
    EXPECT_EQ(modeOf(Telegram::Bridge::file()), 0600);
}

TEST(TelegramSettings, TheSwitchFollowsTheOwnerUntilTheUserSetsIt)
{
    struct Case {
        const char* stored;
        // nullopt means the user never touched the switch, which differs from a stored false.
        std::optional<bool> on;
        bool enabled;
        bool configured;
    };
    // With no switch stored, token "1:a" with owner 5 is on and the same token without an owner is
    // off. "1a" has an owner but no usable token, so it is neither configured nor on. A stored
    // switch wins both ways: false beats an owner, true needs none.
    const Case cases[] = {
        {R"({"token":"1:a","owner":5})", std::nullopt, true, true},
        {R"({"token":"1:a"})", std::nullopt, false, true},
        {R"({"token":"1a","owner":5})", std::nullopt, false, false},
        {R"({"token":"1:a","owner":5})", false, false, true},
        {R"({"token":"1:a"})", true, true, true},
    };
    for (const Case& c : cases) {
        Owner owner;
        if (c.on) Defaults::shared().set(Telegram::onKey, *c.on);
        else Defaults::shared().remove(Telegram::onKey);
        BotPeer::writeSettings(c.stored);
        EXPECT_EQ(Telegram::Link::configured(), c.configured) << c.stored;
        Telegram::Bridge bridge;
        EXPECT_EQ(bridge.enabled(), c.enabled) << c.stored;
        // None of these bridges is started, so even an enabled one reports "Off".
        EXPECT_EQ(bridge.status(), "Off");
    }
}

TEST(TelegramSettings, StartWithoutAUsableTokenSendsNothing)
{
    BotPeer bot;
    Defaults::shared().set(Telegram::onKey, false);
    BotPeer::writeSettings(R"({"token":"123abc","owner":111,"chat":111})");
    bot.bridge().start();
    EXPECT_EQ(bot.bridge().status(), "Not set up yet");
    EXPECT_FALSE(bot.bridge().polling());
    EXPECT_EQ(TestHome::logLines("telegram: "), QStringList{"telegram: no token"});
    // A request queued by start() would leave only when events run, so they get a turn before the
    // peer is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(bot.peer.requests.isEmpty());
}

TEST(TelegramSettings, AWriteBeforeTheBridgeStartsKeepsWhatIsStored)
{
    // A bridge that never started still knows the stored token, owner and group.
    Owner owner;
    Defaults::shared().set(Telegram::onKey, false);
    BotPeer::writeSettings(R"({"token":"1:a","owner":5,"chat":5,"group":-9,"topics":{}})");
    Telegram::Bridge bridge;
    bridge.save();
    EXPECT_EQ(QJsonDocument::fromJson(*Files::read(Telegram::Bridge::file())).object(),
              QJsonObject({{"token", "1:a"}, {"owner", 5}, {"chat", 5}, {"group", -9}, {"topics", QJsonObject()}}));
}
