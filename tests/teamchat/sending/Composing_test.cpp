// The message box without the box: mentions, what can be sent, sending or
// queueing with quotes and attachments, and attaching files by extension.
#include "app/SetupGate.h"
#include "base/Files.h"
#include "support/Pictures.h"
#include "support/QtPrinting.h"
#include "support/LogLines.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"
#include "teamchat/sending/Composing.h"
#include "teamchat/TeamChatState.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Composing::Member;
using Composing::Submitted;

namespace {

// Calls Composing directly with text, files and a TeamChatState. Draft, attachment and quote are
// put on the state, and submit joins them into one message that is queued, or refused with
// everything kept. Attaching and dropping fill that same attachment slot, and a file that can't be
// used leaves its content alone. The functions that only work on text are checked with tables of
// cases. Both names in this team begin with "Sc", so a short mention matches two members and a
// longer one narrows it to one.
const QList<Member> team{{"Scout", {}, "Finds sources"}, {"Scribe", {}, "Writes it up"}};

// Keeps the order of the members, so the comparisons also check the order of the suggestions.
QStringList names(const QList<Member>& members)
{
    QStringList out;
    for (const Member& m : members) out << m.name;
    return out;
}

// Owns a temporary folder that is removed with the object, so paths from write are good only while
// it lives. The underscore keeps the name apart from Files, which write itself uses.
struct Files_ {
    QTemporaryDir dir;
    // The path comes back even when writing failed; the failure is only recorded, and the test
    // goes on.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(Files::writeAtomic(path, bytes));
        return path;
    }
};

}  // namespace

TEST(Composing, SuggestsMembersForTheMentionBeingTyped)
{
    struct Case {
        QString text;
        QList<Member> members;
        QStringList want;
    };
    // Only the piece after the last space counts. In "hi @SC" that is "@SC", which matches the
    // start of both names whatever the case. In "line\n@sc" the line break does not divide, so the
    // piece begins with "line" rather than @ and nothing is suggested.
    const QList<Case> cases{
        {"@", team, {"Scout", "Scribe"}},
        {"hi @sc", team, {"Scout", "Scribe"}},
        {"hi @SC", team, {"Scout", "Scribe"}},
        {"@SCO", team, {"Scout"}},
        {"@scout", team, {}},  // the name is complete
        {"@x", team, {}},
        {"@sc ", team, {}},    // the last piece is empty
        {"line\n@sc", team, {}},  // only spaces divide pieces
        {"hello", team, {}},
        {"@", {}, {}},  // a meeting: nobody to mention
    };
    for (const Case& c : cases) EXPECT_EQ(names(Composing::suggestions(c.text, c.members)), c.want) << c.text.toStdString();
}

TEST(Composing, PickingReplacesTheLastPieceAndEndsWithOneSpace)
{
    struct Case {
        QString text;
        QString want;
    };
    // Everything up to the last space is kept. "ask " ends in an empty piece, so the mention is
    // simply added; in "two\nlines @s" only "@s" is replaced.
    const QList<Case> cases{
        {"@sc", "@Scout "},
        {"ask  @sc", "ask  @Scout "},  // both spaces stay
        {"", "@Scout "},
        {"ask ", "ask @Scout "},
        {"two\nlines @s", "two\nlines @Scout "},
    };
    for (const Case& c : cases) EXPECT_EQ(Composing::pick(c.text, "Scout"), c.want) << c.text.toStdString();
    // The space that pick adds leaves an empty last piece, which is what ends the suggestions
    // after a choice.
    EXPECT_TRUE(Composing::suggestions(Composing::pick("@sc", "Scout"), team).isEmpty());
}

TEST(Composing, CanSendTextOrAnAttachment)
{
    const TeamChatAttachment file{"a.txt", std::nullopt, QString("x")};
    struct Case {
        QString text;
        std::optional<TeamChatAttachment> attachment;
        bool want;
    };
    // Text counts only if something other than white space is in it, while an attachment is enough
    // even beside a blank text.
    const QList<Case> cases{
        {"", std::nullopt, false}, {" \n\t ", std::nullopt, false}, {" hi ", std::nullopt, true}, {"", file, true},
        {"\n", file, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Composing::canSend(c.text, c.attachment), c.want) << c.text.toStdString();
}

TEST(Composing, SubmitWhileBusyQueuesTheFixedTextsTheQuoteAndTheAttachment)
{
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260301-080000", "Earlier", "working");  // busy: its reply is under way
    AgentStore& store = data.store();
    TeamChatState state;
    const ChatID chat = ChatID::mirel();
    const TeamChatAttachment picture{"shot.png", pngBytes(6, 4, Qt::red), std::nullopt};
    const TeamChatAttachment notes{"notes.md", std::nullopt, QString("# Notes")};

    // Nothing to send: nothing changes, the spaces stay.
    state.setDraft(chat, "   ");
    EXPECT_EQ(Composing::submit(chat, store, state).outcome, Submitted::nothing);
    EXPECT_EQ(state.draft(chat), "   ");
    EXPECT_TRUE(state.queue().queued().isEmpty());

    // An attachment alone sends a fixed text: for a picture, then for a file.
    state.setDraft(chat, " \n ");
    state.setAttachment(picture);
    // The draft is only white space, so it is not sent; the attachment decides the text. The
    // file's text names the file, the picture's does not.
    EXPECT_EQ(Composing::submit(chat, store, state).outcome, Submitted::queued);
    state.setAttachment(notes);
    EXPECT_EQ(Composing::submit(chat, store, state).outcome, Submitted::queued);

    // With a quote: the header goes in front; box, chip and quote are cleared.
    state.setQuote(chat, TeamQuote{"Mirel", "line one\nline two", false});
    state.setDraft(chat, "  Agreed  ");
    EXPECT_EQ(Composing::submit(chat, store, state).outcome, Submitted::queued);
    // The third entry is built from the quote's author, each quoted line behind "> ", a blank line
    // and the draft without its outer spaces. It has no attachment although none was removed by
    // hand, which shows that the submit before it emptied the slot.
    const QList<TeamQueued> want{
        {"What's in this picture?", picture},
        {"Have a look at notes.md.", notes},
        {"Replying to Mirel:\n> line one\n> line two\n\nAgreed", std::nullopt},
    };
    EXPECT_EQ(state.queue().queued().value(chat), want);
    // Draft and quote are kept for each chat, but the state has a single attachment with no chat
    // in its call.
    EXPECT_EQ(state.draft(chat), "");
    EXPECT_EQ(state.attachment(), std::nullopt);
    EXPECT_FALSE(state.quote().contains(chat));
}

TEST(Composing, ARefusedSendKeepsTextAttachmentAndQuote)
{
    ChatData data;
    data.agent("chat");
    // No run is under way in this chat, unlike in the queueing test.
    AgentStore& store = data.store();
    TeamChatState state;
    const ChatID chat = ChatID::mirel();
    const TeamQuote quote{"Mirel", "earlier", true};
    const TeamChatAttachment notes{"notes.md", std::nullopt, QString("body")};
    state.setDraft(chat, "Look");
    state.setAttachment(notes);
    state.setQuote(chat, quote);
    // The gate is installed for the whole program, not for this state, so it is taken out again
    // right after the one call that needs it. Left in place, it would refuse sends in later tests
    // too.
    SetupGate::install([] { return false; });
    const Composing::SubmitResult result = Composing::submit(chat, store, state);
    SetupGate::install({});
    EXPECT_EQ(result.outcome, Submitted::refused);
    // The user must be told something, but the wording is not fixed here.
    EXPECT_FALSE(result.notice.isEmpty());
    EXPECT_EQ(state.draft(chat), "Look");
    EXPECT_EQ(state.attachment(), notes);
    EXPECT_EQ(state.quote().value(chat), quote);
}

TEST(Composing, AttachesByExtension)
{
    Files_ f;
    const QByteArray png = pngBytes(6, 4, Qt::red);
    const QByteArray heic = QByteArray::fromHex("00000018667479706865696300000000") + QByteArray(64, '\x01');
    // picture matters only when attached is true; the refused files never reach the checks that
    // read it.
    struct Case {
        QString name;
        QByteArray bytes;
        bool attached;
        bool picture;
    };
    // The extension chooses how a file is read, whatever its case, as "Shot.PNG" shows. clip.MOV
    // and song.mp3 hold plain text that would be readable, so their refusal comes from the name
    // alone. Makefile has no extension and is tried as text.
    const QList<Case> cases{
        {"Shot.PNG", png, true, true},
        {"photo.HEIC", heic, false, false},  // no decoder for it here
        {"scan.tif", png, false, false},     // not a picture extension: read as text, not UTF-8
        {"scan.jpe", png, false, false},
        {"clip.MOV", "plain text", false, false},
        {"song.mp3", "plain text", false, false},
        {"README.md", "# Read me\nHéllo", true, false},
        {"Makefile", "all:\n\techo hi", true, false},
    };
    for (const Case& c : cases) {
        // A fresh state for each case, so an attachment left by the case before cannot hide a
        // refusal.
        TeamChatState state;
        const bool attached = Composing::attach(f.write(c.name, c.bytes), state);
        EXPECT_EQ(attached, c.attached) << c.name.toStdString();
        EXPECT_EQ(state.attachment().has_value(), c.attached) << c.name.toStdString();
        if (!state.attachment()) continue;
        EXPECT_EQ(state.attachment()->name, c.name);
        // With the next check this means that exactly one of the two is filled: the picture bytes
        // or the text.
        EXPECT_EQ(state.attachment()->png.has_value(), c.picture) << c.name.toStdString();
        EXPECT_EQ(state.attachment()->text.has_value(), !c.picture) << c.name.toStdString();
        if (c.picture) {
            QImage decoded;
            // Naming the format makes decoding fail unless the stored bytes really are PNG, and
            // the size shows that the small picture was not scaled.
            ASSERT_TRUE(decoded.loadFromData(*state.attachment()->png, "PNG"));
            EXPECT_EQ(decoded.size(), QSize(6, 4));
        } else {
            EXPECT_EQ(*state.attachment()->text, QString::fromUtf8(c.bytes));
        }
    }
    // A picture chosen through the panel is read as a picture whatever its extension.
    const auto viaPanel = Composing::readPicture(f.dir.filePath("scan.tif"));
    // The loop above wrote scan.tif into this folder. attach refused it there, yet here the same
    // bytes are read because the content decides.
    ASSERT_TRUE(viaPanel);
    EXPECT_TRUE(viaPanel->png);
    EXPECT_EQ(viaPanel->name, "scan.tif");
    // Choosing through the panel does not help when the bytes cannot be decoded as a picture.
    EXPECT_FALSE(Composing::readPicture(f.dir.filePath("photo.HEIC")));
}

TEST(Composing, ALongTextFileIsCutAtTheLastWholeCharacterBefore200000Bytes)
{
    Files_ f;
    // 199,999 bytes of "a", then "é" (2 bytes) across the cut, then more.
    QByteArray across = QByteArray(199999, 'a') + "é" + QByteArray(99999, 'b');
    // 199,999 + 2 + 99,999 bytes. The sum holds only if the compiler stored "é" as two bytes,
    // which the cut below depends on.
    ASSERT_EQ(across.size(), 300000);
    TeamChatState state;
    ASSERT_TRUE(Composing::attach(f.write("long.txt", across), state));
    // A cut at 200,000 bytes would keep the first byte of "é" alone, so that byte is dropped as
    // well.
    EXPECT_EQ(state.attachment()->text->size(), 199999);
    EXPECT_EQ(Composing::chipCaption(*state.attachment()), "199999 characters");

    // A cut between characters keeps all 200,000 bytes; a four-byte character cut after its third byte goes.
    const QByteArray clean = QByteArray(200000, 'c') + QByteArray(100000, 'd');
    ASSERT_TRUE(Composing::attach(f.write("clean.txt", clean), state));
    EXPECT_EQ(state.attachment()->text->size(), 200000);
    // 199,997 bytes and three of the four bytes of the emoji make 200,000, so the unfinished
    // character goes and only the letters stay.
    const QByteArray emoji = QByteArray(199997, 'e') + "😀" + QByteArray(100, 'f');
    ASSERT_TRUE(Composing::attach(f.write("emoji.txt", emoji), state));
    EXPECT_EQ(*state.attachment()->text, QString(199997, 'e'));

    // Invalid UTF-8 before the cut still refuses the file.
    EXPECT_FALSE(Composing::attach(f.write("bad.txt", QByteArray("ok\xff\xfe", 4)), state));
    // The refused file did not clear the slot; the attachment from the step before is still there.
    EXPECT_EQ(state.attachment()->name, "emoji.txt");
}

TEST(Composing, ADropTakesTheFirstFileAndLogsOneItCannotAttach)
{
    Files_ f;
    const QString movie = f.write("clip.MOV", "x");
    const QString picture = f.write("shot.png", pngBytes(6, 4, Qt::red));
    const QString notes = f.write("notes.txt", "hello");
    TeamChatState state;

    // The result tells whether the drop was taken, not whether something was attached. A web
    // address and an empty list are not taken.
    EXPECT_FALSE(Composing::drop({QUrl("https://example.org/a.png")}, state));
    EXPECT_FALSE(Composing::drop({}, state));

    EXPECT_TRUE(Composing::drop({QUrl::fromLocalFile(picture), QUrl::fromLocalFile(notes), QUrl::fromLocalFile(movie)}, state));
    ASSERT_TRUE(state.attachment());
    EXPECT_EQ(state.attachment()->name, "shot.png");

    // A new drop replaces the attachment; a refused one is taken, logged and leaves it.
    EXPECT_TRUE(Composing::drop({QUrl::fromLocalFile(notes)}, state));
    EXPECT_EQ(state.attachment()->name, "notes.txt");
    EXPECT_TRUE(Composing::drop({QUrl::fromLocalFile(movie), QUrl::fromLocalFile(picture)}, state));
    // Only the first file is tried: once the movie is refused, the picture behind it is not used
    // instead.
    EXPECT_EQ(state.attachment()->name, "notes.txt");
    // Exactly one line is expected, so the two drops that were not taken at the top log nothing.
    EXPECT_EQ(TestHome::logLines("drop:"), QStringList{"drop: can't attach clip.MOV"});
}

TEST(Composing, PanelMessagesChipAndQuoteTexts)
{
    // The name is cut out of the box's placeholder: "Message " goes from the front and "…" from
    // the end. The meeting's placeholder has no such beginning, so it only loses its "…".
    EXPECT_EQ(Composing::panelMessage(true, "Message Scout…"), "A picture for Scout");
    EXPECT_EQ(Composing::panelMessage(true, "Reply to the meeting…"), "A picture for Reply to the meeting");
    EXPECT_EQ(Composing::panelMessage(false, "Message Scout…"), "A text file the agent will read");
    EXPECT_EQ(Composing::chipCaption({"a.png", QByteArray("x"), std::nullopt}), "Picture");
    // An attachment without text counts as zero characters rather than failing.
    EXPECT_EQ(Composing::chipCaption({"a.txt", std::nullopt, std::nullopt}), "0 characters");
    // Characters are counted as a reader sees them: five letters, a space and one thumb with its
    // skin tone make 7, though the string holds 10 UTF-16 units.
    EXPECT_EQ(Composing::chipCaption({"a.txt", std::nullopt, QString("héllo 👍🏽")}), "7 characters");
    // The last field tells a forward from a reply, and both the title and the symbol follow it.
    const TeamQuote reply{"Ann", "one\ntwo", false};
    const TeamQuote forward{"Bob", "x", true};
    EXPECT_EQ(Composing::quoteTitle(reply), "Reply to Ann");
    EXPECT_EQ(Composing::quoteTitle(forward), "Forward from Bob");
    // A line break becomes a space, so a quote of several lines fits on one.
    EXPECT_EQ(Composing::quoteLine(reply), "one two");
    EXPECT_EQ(Composing::quoteSymbol(reply), "arrowshape.turn.up.left.fill");
    EXPECT_EQ(Composing::quoteSymbol(forward), "arrowshape.turn.up.right.fill");
}
