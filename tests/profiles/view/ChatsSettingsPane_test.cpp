// The "Chats" settings pane on real widgets: the note written as typed, the two
// pickers over the team chat state, the floating icon through the navigation,
// and the way into team chat.
#include "profiles/view/ChatsSettingsPane.h"
#include "RecordingNavigation.h"
#include "app/AppName.h"
#include "app/Appearance.h"
#include "app/Flavor.h"
#include "base/Files.h"
#include "platform/Defaults.h"
#include "profiles/AboutYou.h"
#include "profiles/ChatsSettings.h"
#include "shell/ShellNavigation.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatSettings.h"
#include "teamchat/view/TeamChatWindow.h"
#include "ui/ToggleSwitch.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the settings pane through its own widgets and reads the results on the other side: the
// note file on disk, the team chat state, the stored defaults and the installed navigation. The
// state, defaults, palette and navigation are shared by the whole process, so a test puts in place
// what it relies on before it builds a pane. Changes are checked in both directions, from the
// widget outwards and from the state back to the widget. The two helpers turn a picker and the
// note file into plain values to compare.
QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

// Reads the file afresh at every call, so a match proves that the text has reached the disk and is
// not merely held by the pane. A failed read is reported with EXPECT_TRUE because ASSERT_TRUE
// needs a function that returns void.
QByteArray note()
{
    const auto read = Files::contents(AboutYou::url());
    EXPECT_TRUE(read.hasValue()) << read.reason().toStdString();
    return read.value();
}

}  // namespace

TEST(ChatsSettingsPane, TheNoteIsWrittenAsTypedFromTheFirstLetterToNone)
{
    ChatData data;
    data.agent("chat");
    ChatsSettingsPane pane(TeamChat::state());
    Render::grab(&pane, QSize(640, 720));
    QPlainTextEdit* editor = pane.aboutEditor();
    EXPECT_EQ(editor->toPlainText(), "");
    EXPECT_GE(editor->minimumHeight(), 90);
    EXPECT_FALSE(QFileInfo::exists(AboutYou::url()));  // showing the pane writes nothing

    editor->setFocus();
    // One letter comes first and the file is read straight after it, with no wait and no loss of
    // focus, so a write put off until later would fail here.
    QTest::keyClicks(editor, "R");
    EXPECT_EQ(note(), "R");
    QTest::keyClicks(editor, "en  ");
    // Two Returns leave an empty line, and the two spaces before them end a line. Both must
    // survive, so nothing may trim or join what is typed.
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "  says ");
    editor->insertPlainText("\u201Cren\u201D");  // as a paste puts it in
    EXPECT_EQ(note(), QString("Ren  \n\n  says \u201Cren\u201D").toUtf8());
    EXPECT_EQ(pane.about().text(), QString("Ren  \n\n  says \u201Cren\u201D"));

    // Emptying the editor leaves a file of no bytes instead of removing it, which is why existence
    // is checked apart from the contents.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_TRUE(QFileInfo::exists(AboutYou::url()));
    EXPECT_EQ(note(), "");

    // A pane made later reads the file once, as it stands.
    ASSERT_TRUE(Files::writeAtomic(AboutYou::url(), "  I fly.\n"));
    ChatsSettingsPane again(TeamChat::state());
    EXPECT_EQ(again.aboutEditor()->toPlainText(), "  I fly.\n");
    // Filling the editor must not send a trimmed copy back to the file.
    EXPECT_EQ(note(), "  I fly.\n");
}

TEST(ChatsSettingsPane, ThePickersShowAndSetTheTeamChatStyles)
{
    // Stored before the state is fetched and the pane is built, so the pickers' first reading
    // meets these values.
    Defaults::shared().set(TeamChatSettings::listStyle, QString("cards"));
    Defaults::shared().set(TeamChatSettings::reactionStyle, QString("wave"));
    TeamChatState& state = TeamChat::state();
    ChatsSettingsPane pane(state);
    EXPECT_EQ(items(pane.listPicker()), (QStringList{"Apple Messages", "Sections", "Slack"}));
    EXPECT_EQ(items(pane.reactionsPicker()), (QStringList{"Slack", "Discord", "Telegram", "Apple Messages"}));
    // Values it does not know read as the first choices.
    EXPECT_EQ(pane.listPicker()->currentText(), "Apple Messages");
    EXPECT_EQ(pane.reactionsPicker()->currentText(), "Slack");

    // Down goes from index 0 to 1, "Sections". The choice must reach both the live state and the
    // stored default.
    QTest::keyClick(pane.listPicker(), Qt::Key_Down);
    EXPECT_EQ(state.look().listStyle(), TeamListStyle::sections);
    EXPECT_EQ(Defaults::shared().get(TeamChatSettings::listStyle), "sections");
    // End goes to the last of the four, index 3. It is shown as "Apple Messages" but stored as
    // "apple".
    QTest::keyClick(pane.reactionsPicker(), Qt::Key_End);
    EXPECT_EQ(state.look().reactionStyle(), TeamReactionStyle::apple);
    EXPECT_EQ(Defaults::shared().get(TeamChatSettings::reactionStyle), "apple");

    // A change made elsewhere shows at once.
    state.look().setListStyle(TeamListStyle::slack);
    // The pickers are read with no turn of the event loop in between, so the pane has to follow
    // the state directly.
    state.look().setReactionStyle(TeamReactionStyle::telegram);
    EXPECT_EQ(pane.listPicker()->currentText(), "Slack");
    EXPECT_EQ(pane.reactionsPicker()->currentText(), "Telegram");

    for (const bool dark : {false, true}) {
        QApplication::setPalette(Appearance::palette(dark));
        ChatsSettingsPane shown(state);
        Render::save(Render::grab(&shown, QSize(640, 720)), QString("ChatsSettingsPane-") + (dark ? "dark" : "light"));
    }
    // The palette belongs to the application, so the light one is put back for the tests that run
    // after this one.
    QApplication::setPalette(Appearance::palette(false));
}

TEST(ChatsSettingsPane, TheFloatingIconFollowsTheDockAndIsOffWithoutOne)
{
    Navigation::install(std::make_unique<ShellNavigation>());
    {
        // The pane lives in its own block, so it is gone before another navigation replaces the
        // one it was made under.
        ChatsSettingsPane pane(TeamChat::state());
        EXPECT_FALSE(pane.floatingIcon()->isChecked());
        pane.floatingIcon()->click();
        EXPECT_FALSE(pane.floatingIcon()->isChecked());  // no live dock: nothing to switch
    }

    auto dock = std::make_unique<RecordingNavigation>(true, true);
    // Taken before the move, which leaves dock empty. Installing hands over ownership, so the
    // pointer is only good while this navigation stays installed.
    RecordingNavigation* going = dock.get();
    Navigation::install(std::move(dock));
    {
        ChatsSettingsPane pane(TeamChat::state());
        EXPECT_TRUE(pane.floatingIcon()->isChecked());
        pane.floatingIcon()->click();
        EXPECT_FALSE(pane.floatingIcon()->isChecked());
        pane.floatingIcon()->click();
        EXPECT_TRUE(pane.floatingIcon()->isChecked());
        // The switch starts on, so two clicks ask for off and then on. Building the pane and
        // reading the switch record no call.
        EXPECT_EQ(going->calls, (QStringList{"overlay off", "overlay on"}));
    }

    auto none = std::make_unique<RecordingNavigation>(false);
    going = none.get();
    Navigation::install(std::move(none));
    {
        ChatsSettingsPane pane(TeamChat::state());
        // The click is still passed on as "overlay on", yet the switch ends unchecked: without a
        // dock it does not keep the clicked position.
        pane.floatingIcon()->click();
        EXPECT_FALSE(pane.floatingIcon()->isChecked());
        EXPECT_EQ(going->calls, QStringList{"overlay on"});
    }
    Navigation::install(nullptr);
}

TEST(ChatsSettingsPane, OpenTeamChatOpensTheWindowAtItsStartingChat)
{
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-090000", "Morning");
    data.store();
    Navigation::install(std::make_unique<ShellNavigation>());
    ChatsSettingsPane pane(TeamChat::state());
    EXPECT_EQ(pane.openButton()->text(), "Open Team chat");
    // No window exists yet, so the one found below was made by the click.
    EXPECT_FALSE(TeamChatWindow::existing());
    pane.openButton()->click();
    ASSERT_TRUE(TeamChatWindow::existing());
    EXPECT_TRUE(TeamChatWindow::existing()->isVisible());
    EXPECT_EQ(TeamChat::state().selected(), ChatID::mirel());
}

TEST(ChatsSettingsPane, TheFloatingIconsFooterNamesTheEditionItIsIn)
{
    for (const char* edition : {"tromble", "tavlin", "ostrilla"}) {
        SCOPED_TRACE(edition);
        TestHome::resetProcessState();
        qputenv("VESK_FLAVOR", edition);
        // Stops the test if the edition did not take hold, since the footer would then be judged
        // against the wrong name.
        ASSERT_EQ(Flavor::current().rawValue(), edition);
        const QString app = QString(edition) == "ostrilla" ? QString("Quindle") : AppName::shown();
        // For the first two editions this makes sure that the shown name is not "Quindle". For
        // "ostrilla" the name is written out above.
        EXPECT_NE(app, QString(edition) == "ostrilla" ? QString() : QString("Quindle"));
        EXPECT_EQ(ChatsSettings::floatingFooter(),
                  "The " + app + " icon floats above your other apps. Click it to show or hide Team chat; drag it anywhere.");
    }
    TestHome::resetProcessState();
}
