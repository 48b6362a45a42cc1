/*
 * Checks the way between chats and links in both directions: link() and ident() turn a ChatID into
 * text, while open() and handle() turn a link into calls on a set of routes. The tests swap those
 * routes for recorders, so the calls and their order can be compared and no window is needed. The
 * edition has to be set first, as it decides which scheme is the program's own.
 */
#include "shell/QuindleLink.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "support/DataFolder.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "teamchat/list/TeamChatStart.h"

#include <gtest/gtest.h>
#include <iterator>

namespace {

// Call it before anything that depends on the edition. The tests that count log lines exactly also
// need the fresh process state it starts from.
void editionQuindleLink(const char* flavor)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", flavor);
}

QString describe(const std::optional<ChatID>& chat)
{
    if (!chat) return "team chat";
    // Indexed by the number of the kind, so the order here has to stay that of ChatID's
    // enumeration; otherwise the recorded calls would carry the wrong words.
    static const char* kinds[] = {"mission", "meeting", "dm", "mirel"};
    return QString(kinds[int(chat->kind)]) + (chat->value.isEmpty() ? "" : " " + chat->value);
}

// Records where links lead; team chat's direct chats are given by the test.
struct Routed {
    QStringList calls;
    QList<TeamChatStart::DirectChatIDs> chats;
    Routed()
    {
        // The routes capture this, so a Routed must stay where it was made: a copy would leave
        // them recording into the first object. They read chats when called, so a test may fill it
        // after construction.
        QuindleLink::setRoutesForTesting(QuindleLink::Routes{
            [this](std::optional<ChatID> chat) { calls << "open " + describe(chat); },
            [this](const QStringList& picks) { calls << "new chat " + picks.join(','); },
            [this](const AgentStore&) { return chats; },
            [this](const QString& text) { calls << "notice " + text; },
        });
    }
    // Without this the routes would still point at a Routed that is gone.
    ~Routed() { QuindleLink::setRoutesForTesting(std::nullopt); }
};

}  // namespace

TEST(QuindleLink, EachEditionHasItsScheme)
{
    EXPECT_EQ(QuindleLink::scheme(Flavor::tromble), "tromble");
    EXPECT_EQ(QuindleLink::scheme(Flavor::ostrilla), "quindle");
    EXPECT_EQ(QuindleLink::scheme(Flavor::tavlin), "tavlin");
    editionQuindleLink("ostrilla");
    EXPECT_EQ(QuindleLink::scheme(), "quindle");
}

TEST(QuindleLink, LinksAndIdentifiersOfEachKindOfChat)
{
    editionQuindleLink("tromble");
    DataFolder data(TestHome::dataFolder());
    data.person("ann-1a2b", DataFolder::personObject("ann-1a2b", "Ann"));
    Routed routed;
    // Solo has one known person, so its link names that person. Pair has two members and ghost a
    // person no folder describes, so both keep a link by chat id, as does "unknown", which is not
    // listed here.
    routed.chats = {{"solo", {"person:ann-1a2b"}}, {"pair", {"person:ann-1a2b", "mirel"}}, {"ghost", {"person:nobody"}}};
    AgentStore& store = AgentStore::shared();

    struct Case { ChatID chat; std::optional<QString> link; QString ident; } cases[] = {
        {ChatID::mission("news"), "tromble://chat/mission/news", "mission:news"},
        {ChatID::meeting("m-7"), std::nullopt, "meeting:m-7"},
        {ChatID::mirel(), "tromble://chat/mirel", "mirel"},
        {ChatID::dm("solo"), "tromble://agent/ann-1a2b", "ann-1a2b"},
        {ChatID::dm("pair"), "tromble://chat/dm/pair", "dm:pair"},
        {ChatID::dm("ghost"), "tromble://chat/dm/ghost", "dm:ghost"},
        {ChatID::dm("unknown"), "tromble://chat/dm/unknown", "dm:unknown"},
        // Names are percent-encoded in links, and only there.
        {ChatID::mission("my news/2 #1"), "tromble://chat/mission/my%20news%2F2%20%231", "mission:my news/2 #1"},
        {ChatID::mission(QString::fromUtf8("café")), "tromble://chat/mission/caf%C3%A9", QString::fromUtf8("mission:café")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuindleLink::link(c.chat, store), c.link) << c.ident.toStdString();
        EXPECT_EQ(QuindleLink::ident(c.chat, store), c.ident);
    }
}

TEST(QuindleLink, OpeningRoutesIntoTeamChat)
{
    editionQuindleLink("tromble");
    DataFolder data(TestHome::dataFolder());
    data.person("ann-1a2b", DataFolder::personObject("ann-1a2b", "Ann"));
    data.person("bo-3c4d", DataFolder::personObject("bo-3c4d", "Bo"));
    data.mission("mission-news", {{"title", "News"}});
    data.mission("mission-odd", {{"title", "my news/2 #1"}});
    // People and agents are read from the folders written above, so this comes after them and
    // before the first link is opened.
    People::shared().load();
    AgentStore::shared().refresh();

    struct Case { const char* url; QStringList calls; } cases[] = {
        // A mission by its folder name, that name without "mission-", or its title.
        {"tromble://chat/mission/mission-news", {"open mission mission-news"}},
        {"tromble://chat/mission/news", {"open mission mission-news"}},
        {"tromble://chat/mission/News", {"open mission mission-news"}},
        {"tromble://chat/mirel", {"open mirel"}},
        {"tromble://chat/dm/pair", {"open dm pair"}},
        {"tromble://chat//mission///news/", {"open mission mission-news"}},
        {"tromble://chat/mission/my%20news%2F2%20%231", {"open mission mission-odd"}},
        // Nothing of that name: it says so, and no empty chat opens.
        {"tromble://chat/mission/Trips", {"notice No mission is named “Trips”."}},
        {"tromble://chat/dm/d-9", {"notice There is no chat “d-9”."}},
        {"tromble://chat/mission", {}},
        {"tromble://chat/meeting/m-1", {}},
        {"tromble://chat", {}},
        {"tromble://agent/ann-1a2b", {"open team chat", "open dm solo"}},
        {"tromble://agent/bo-3c4d", {"open team chat", "new chat person:bo-3c4d"}},
        {"tromble://agent/nobody", {"open team chat"}},
        {"tromble://agent", {}},
        {"tromble://elsewhere/mission/news", {}},
    };
    for (const Case& c : cases) {
        Routed routed;
        // Pair comes first and also holds ann, yet her agent link opens solo: only a chat with
        // that person alone counts. Bo is in pair only, so his link starts a new chat.
        routed.chats = {{"pair", {"person:ann-1a2b", "person:bo-3c4d"}}, {"solo", {"person:ann-1a2b"}}};
        QuindleLink::open(QUrl(c.url));
        EXPECT_EQ(routed.calls, c.calls) << c.url;
    }
    const QString log = TestHome::readLog();
    EXPECT_TRUE(log.contains(" link: tromble://chat/mission/news\n"));
    EXPECT_TRUE(log.contains(" link: no mission named Trips\n")) << log.toStdString();
    EXPECT_TRUE(log.contains(" link: no chat d-9\n")) << log.toStdString();
    // One such line for each link opened, 17 here, also for those that lead nowhere. The lines
    // about missing chats have other words after "link: " and are not counted.
    EXPECT_EQ(log.count(" link: tromble://"), int(std::size(cases)));
}

// What is not a link of this edition, or leads nowhere, is said in the log and in a
// notice, and opens nothing; a scheme in capitals is the same scheme.
TEST(QuindleLink, AMistakenLinkIsSaidAndOpensNothing)
{
    editionQuindleLink("ostrilla");
    DataFolder(TestHome::dataFolder()).mission("news", {{"title", "News"}});
    Routed routed;
    struct Case { const char* text; const char* said; } cases[] = {
        {"tromble://chat/mission/news", "“tromble://chat/mission/news” is a link of Tromble, not of Ostrilla (Vesk --edition=tromble opens it)"},
        {"https://example.com/chat/mirel", "“https://example.com/chat/mirel” is not a quindle:// link"},
        {"not a link", "“not a link” is neither a flag nor a quindle:// link"},
        {"quindle://chat/mission/AI news", "“quindle://chat/mission/AI news” is not a link: a space in a link is written %20"},
        {"quindle://chat/meeting/m-1", "“quindle://chat/meeting/m-1” leads nowhere: links open quindle://chat/mirel, "
                                       "quindle://chat/mission/<name>, quindle://chat/dm/<id> or quindle://agent/<person>"},
    };
    for (const Case& c : cases) {
        // One Routed serves the whole loop, so its calls are emptied for each case. Then handle()
        // has to say exactly what mistake() gives, in the notice and in the log, and call no other
        // route.
        routed.calls.clear();
        EXPECT_EQ(QuindleLink::mistake(c.text), QString(c.said)) << c.text;
        QuindleLink::shared().handle(c.text);
        EXPECT_EQ(routed.calls, QStringList{QString("notice ") + c.said}) << c.text;
        EXPECT_TRUE(TestHome::readLog().contains(QString(" link: ") + c.said + "\n")) << c.text;
    }

    for (const char* text : {"quindle://chat/mission/news", "QUINDLE://chat/mission/news", "Quindle://chat/mission/news"}) {
        routed.calls.clear();
        EXPECT_EQ(QuindleLink::mistake(text), std::nullopt) << text;
        QuindleLink::shared().handle(text);
        EXPECT_EQ(routed.calls, QStringList{"open mission news"}) << text;
    }
    // Three lines for three spellings: the log shows the scheme in small letters however it was
    // typed.
    EXPECT_EQ(TestHome::readLog().count(" link: quindle://chat/mission/news\n"), 3) << TestHome::readLog().toStdString();
}

TEST(QuindleLink, ALineBreakInALinkStaysEncodedInTheLog)
{
    editionQuindleLink("tromble");
    Routed routed;
    QuindleLink::shared().handle("tromble://chat/mission/a%0A00:00:00.000%20forged");
    EXPECT_EQ(routed.calls, QStringList{"notice No mission is named “a\n00:00:00.000 forged”."});
    const QString log = TestHome::readLog();
    EXPECT_TRUE(log.contains(" link: tromble://chat/mission/a%0A00:00:00.000%20forged\n"));
    // The decoded name is encoded again for this line: the break becomes %0A and the colons %3A,
    // while the space stays.
    EXPECT_TRUE(log.contains(" link: no mission named a%0A00%3A00%3A00.000 forged\n")) << log.toStdString();
    // One line for the link and one for the missing mission; a break written raw would add a
    // third.
    EXPECT_EQ(log.count('\n'), 2);
}
