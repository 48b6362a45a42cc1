// The group name sheet's model over a real group chat: the values it opens
// with, the emoji and colour choices, the avatar, and the three group files it
// saves (trimmed, one line feed, removed when empty, an unreadable one left).
#include "base/Files.h"
#include "profiles/GroupNameModel.h"
#include "support/LogLines.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/list/Summaries.h"
#include "teamchat/TeamChat.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString group = QStringLiteral("group-0000000a");

// The assistant and Ann in one group; its home is the assistant's run.
struct Group {
    ChatData data;
    DataFolder::RunFolder home;
    Group() : home(setUp(data)) {}

    static DataFolder::RunFolder setUp(ChatData& data)
    {
        data.agent("chat").agent("person-ann");
        data.person("ann", DataFolder::personObject("ann", "Ann"));
        auto home = data.dmRun("chat", "20260303-090000", "mirel").file("group", group.toUtf8());
        data.dmRun("person-ann", "20260303-090001", "person:ann").file("group", group.toUtf8());
        return home;
    }
    DirectChat chat()
    {
        const auto found = DirectChats::directChat(group, data.store());
        EXPECT_TRUE(found);
        return found.value_or(DirectChat{});
    }
    QString path(const QString& file) const { return home.dir() + "/" + file; }
    std::optional<QByteArray> bytes(const QString& file) const { return Files::read(path(file)); }
};

}  // namespace

TEST(GroupNameModel, OpensWithTheTrimmedFilesAndOnlyTheFirstCharacterOfTheIcon)
{
    Group g;
    g.home.file("group-name", "\n\n  Roommates \t\n\n").file("group-icon", "  🏠🎉\n").file("group-color", "\ngreen\n");
    GroupNameModel m;
    m.setPicking(true);
    m.load(g.chat());
    EXPECT_EQ(m.name(), "Roommates");
    EXPECT_EQ(m.icon(), "🏠");
    EXPECT_EQ(m.color(), "green");
    EXPECT_FALSE(m.picking());

    // A chat without a home folder opens empty; its save writes nothing anywhere.
    DirectChat homeless = g.chat();
    homeless.convs = {Conversation{"pending-x", {}}};
    m.load(homeless);
    EXPECT_EQ(m.name(), "");
    EXPECT_EQ(m.icon(), "");
    EXPECT_EQ(m.color(), "");
    m.setName("Ignored");
    m.save(homeless, g.data.store(), TeamChat::state());
    EXPECT_EQ(g.bytes("group-name"), QByteArray("\n\n  Roommates \t\n\n"));
}

TEST(GroupNameModel, EmojiColourAndTheAvatarTheyMake)
{
    Group g;
    const DirectChat chat = g.chat();
    GroupNameModel m;
    QSignalSpy changed(&m, &GroupNameModel::changed);
    EXPECT_EQ(m.emojiLabel(), "Choose Emoji");
    EXPECT_FALSE(m.showsRemove());
    EXPECT_EQ(GroupNameModel::placeholder(chat), "Mirel, Ann");
    QList<TeamAvatar> faces;
    for (const TeamContact& member : chat.members) faces << member.avatar;
    EXPECT_EQ(m.avatar(chat), TeamAvatar::group(faces));

    // What the picker hands over: the first character as seen, a joined sequence whole.
    const struct { QString picked, icon; } picks[] = {
        {"🏠🎉", "🏠"},
        {"👩‍👩‍👧🎉", "👩‍👩‍👧"},
        {"🇫🇷🇩🇪", "🇫🇷"},
        {"👍🏽x", "👍🏽"},
    };
    for (const auto& p : picks) {
        m.setPicking(true);
        m.pickEmoji(p.picked);
        EXPECT_EQ(m.icon(), p.icon) << p.picked.toStdString();
        EXPECT_FALSE(m.picking());
    }
    m.pickEmoji("🏠");
    EXPECT_EQ(m.emojiLabel(), "Change Emoji");
    EXPECT_TRUE(m.showsRemove());

    const QList<GroupNameModel::Swatch> swatches = GroupNameModel::swatches(Palette::Tone::light);
    QStringList names, tips;
    for (const auto& s : swatches) {
        names << s.name;
        tips << s.tooltip;
    }
    EXPECT_EQ(names, (QStringList{"blue", "teal", "green", "yellow", "orange", "red", "pink", "purple", "indigo", "gray"}));
    EXPECT_EQ(tips, (QStringList{"Blue", "Teal", "Green", "Yellow", "Orange", "Red", "Pink", "Purple", "Indigo", "Gray"}));

    // A second press of the picked colour clears it.
    m.pressColor("green");
    EXPECT_EQ(m.color(), "green");
    const QColor green = swatches[2].color;
    EXPECT_EQ(m.avatar(chat, Palette::Tone::light), TeamAvatar::emoji("🏠", green));
    m.pressColor("red");
    EXPECT_EQ(m.color(), "red");
    m.pressColor("red");
    EXPECT_EQ(m.color(), "");
    m.pressColor("green");

    m.removeIcon();
    EXPECT_EQ(m.icon(), "");
    EXPECT_EQ(m.emojiLabel(), "Choose Emoji");
    EXPECT_EQ(m.avatar(chat, Palette::Tone::light), TeamAvatar::group(faces, green));
    // A colour no swatch has gives no colour.
    m.setColor("mauve");
    EXPECT_EQ(m.avatar(chat, Palette::Tone::light), TeamAvatar::group(faces));
    EXPECT_GT(changed.count(), 0);
}

TEST(GroupNameModel, SaveWritesTrimmedValuesWithOneLineFeedAndRemovesEmptyOnes)
{
    const struct {
        const char* name;
        QString value;
        std::optional<QByteArray> before;
        std::optional<QByteArray> after;  // none: no file
    } cases[] = {
        {"spaces around", "  Team  ", std::nullopt, QByteArray("Team\n")},
        {"line breaks around", "\n\tTeam A\r\n\n", QByteArray("Old\n"), QByteArray("Team A\n")},
        {"inner spaces kept", " A  B ", std::nullopt, QByteArray("A  B\n")},
        {"only spaces", "   \n ", QByteArray("Old\n"), std::nullopt},
        {"empty, no file", "", std::nullopt, std::nullopt},
        {"unicode", " Café ☕ ", std::nullopt, QByteArray("Café ☕\n")},
        // Bytes that are no text showed as nothing: an empty field leaves them, a name replaces them.
        {"not text, emptied", "", QByteArray("\xff\xfe bad"), QByteArray("\xff\xfe bad")},
        {"not text, named", "Team", QByteArray("\xff\xfe bad"), QByteArray("Team\n")},
    };
    for (const auto& c : cases) {
        Group g;
        if (c.before) g.home.file("group-name", *c.before);
        GroupNameModel m;
        m.setName(c.value);
        m.save(g.chat(), g.data.store(), TeamChat::state());
        EXPECT_EQ(g.bytes("group-name"), c.after) << c.name;
        // The user's words: not for others to read.
        if (c.after) {
            EXPECT_FALSE(QFileInfo(g.path("group-name")).permissions() & (QFile::ReadGroup | QFile::ReadOther)) << c.name;
        }
    }
}

TEST(GroupNameModel, AllThreeFilesAndWhatTeamChatReadsBack)
{
    Group g;
    g.home.file("group-color", "blue\n");
    AgentStore& store = g.data.store();
    // The list is derived once and kept; the save must have it derived again.
    auto title = [&] {
        for (const TeamChatSummary& row : Summaries::summaries(store))
            if (row.id == ChatID::dm(group)) return row.title;
        return QString("missing");
    };
    EXPECT_EQ(title(), "Mirel & Ann");

    GroupNameModel m;
    m.load(g.chat());
    EXPECT_EQ(m.color(), "blue");
    m.setName("  Team  ");
    m.pickEmoji("👩‍👩‍👧🎉");
    m.pressColor("blue");  // the chosen colour pressed again: cleared
    QSignalSpy redraw(&TeamChat::state(), &TeamChatState::groupFilesChanged);
    m.save(g.chat(), store, TeamChat::state());

    EXPECT_EQ(g.bytes("group-name"), QByteArray("Team\n"));
    EXPECT_EQ(g.bytes("group-icon"), QString("👩‍👩‍👧\n").toUtf8());
    EXPECT_FALSE(QFileInfo::exists(g.path("group-color")));
    EXPECT_EQ(redraw.count(), 1);
    EXPECT_EQ(title(), "Team");
    const DirectChat after = g.chat();
    EXPECT_EQ(after.icon(), "👩‍👩‍👧");
    EXPECT_FALSE(after.color());

    // Everything emptied: every file goes, and the title is the members' again.
    m.setName(" ");
    m.removeIcon();
    m.save(g.chat(), store, TeamChat::state());
    for (const char* file : {"group-name", "group-icon", "group-color"})
        EXPECT_FALSE(QFileInfo::exists(g.path(file))) << file;
    EXPECT_EQ(title(), "Mirel & Ann");
}

TEST(GroupNameModel, AFileThatCannotBeReadIsLeftAsItIs)
{
    Group g;
    // A pipe stands where the name should be: it reads as unreadable and opens as nothing.
    ASSERT_EQ(mkfifo(g.path("group-name").toLocal8Bit().constData(), 0600), 0);
    GroupNameModel m;
    m.load(g.chat());
    EXPECT_EQ(m.name(), "");
    for (const QString& value : {QString(), QString("New name")}) {
        m.setName(value);
        m.setColor("teal");
        m.save(g.chat(), g.data.store(), TeamChat::state());
        const QFileInfo left(g.path("group-name"));
        EXPECT_TRUE(left.exists() && !left.isFile()) << value.toStdString();
        // The other files are written as usual.
        EXPECT_EQ(g.bytes("group-color"), QByteArray("teal\n"));
    }
    EXPECT_EQ(TestHome::logLines("group name sheet: " + g.path("group-name") + " left as it is").size(), 2)
        << TestHome::readLog().toStdString();
}
