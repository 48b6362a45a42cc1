// The group name sheet on real widgets over a real group chat: what it shows
// for the model, the emoji pop-over and the colour buttons, and how Save and
// Cancel end it over the team chat window and on its own.
#include "base/Files.h"
#include "profiles/GroupNameModel.h"
#include "profiles/view/GroupNameSheet.h"
#include "profiles/view/ProfilePane.h"
#include "agents/People.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/TeamChatState.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChat.h"
#include "teamchat/view/EmojiPicker.h"
#include "teamchat/view/TeamAvatarView.h"
#include "shell/ShellNavigation.h"
#include "teamchat/view/TeamChatWindow.h"
#include "ui/Popover.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString groupId = QStringLiteral("group-0000000a");

struct GroupSheet {
    ChatData data;
    DataFolder::RunFolder home;
    GroupSheet() : home(setUp(data)) {}

    static DataFolder::RunFolder setUp(ChatData& data)
    {
        data.agent("chat").agent("person-ann").agent("person-bo");
        data.person("ann", DataFolder::personObject("ann", "Ann"));
        data.person("bo", DataFolder::personObject("bo", "Bo"));
        auto home = data.dmRun("chat", "20260303-090000", "mirel").file("group", groupId.toUtf8());
        data.dmRun("person-ann", "20260303-090001", "person:ann").file("group", groupId.toUtf8());
        data.dmRun("person-bo", "20260303-090002", "person:bo").file("group", groupId.toUtf8());
        return home;
    }
    DirectChat chat() { return DirectChats::directChat(groupId, data.store()).value_or(DirectChat{}); }
    std::optional<QByteArray> bytes(const QString& file) const { return Files::read(home.dir() + "/" + file); }
};

// The one sheet dialog on screen, if any.
QDialog* shownSheet()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "groupNameDialog" && w->isVisible()) return qobject_cast<QDialog*>(w);
    return nullptr;
}

GroupNameSheet* sheetIn(QDialog* dialog)
{
    return dialog ? dialog->findChild<GroupNameSheet*>() : nullptr;
}

// The dialog went from the screen and was deleted.
bool gone(const QPointer<QDialog>& dialog)
{
    return QTest::qWaitFor([&] { return !dialog; }, 5000);
}

}  // namespace

TEST(GroupNameSheet, FollowsItsModel)
{
    GroupSheet g;
    const DirectChat chat = g.chat();
    GroupNameModel model;
    model.setName("Roommates");
    int closed = 0;
    GroupNameSheet sheet(chat, model, [&] { ++closed; });
    sheet.show();

    EXPECT_EQ(sheet.nameField()->text(), "Roommates");
    EXPECT_EQ(sheet.nameField()->placeholderText(), "Mirel, Ann, Bo");
    EXPECT_EQ(sheet.nameField()->width(), GroupNameSheet::fieldWidth);
    EXPECT_EQ(sheet.avatar()->diameter(), GroupNameSheet::avatarSize);
    EXPECT_EQ(sheet.avatar()->avatar().kind, TeamAvatar::Kind::group);
    EXPECT_EQ(sheet.emojiButton()->text(), "Choose Emoji");
    EXPECT_FALSE(sheet.removeButton()->isVisible());
    QStringList tips;
    for (GroupNameSheet::Swatch* s : sheet.swatches()) tips << s->toolTip();
    EXPECT_EQ(tips, (QStringList{"Blue", "Teal", "Green", "Yellow", "Orange", "Red", "Pink", "Purple", "Indigo", "Gray"}));
    EXPECT_EQ(sheet.width(), GroupNameSheet::sheetWidth);

    QTest::keyClick(sheet.nameField(), Qt::Key_Backspace);
    EXPECT_EQ(model.name(), "Roommate");

    // The emoji button opens the picker; a pick takes its first character and closes it.
    sheet.emojiButton()->click();
    EXPECT_TRUE(model.picking());
    ASSERT_TRUE(sheet.picker());
    EXPECT_TRUE(sheet.picker()->isVisible());
    EmojiPicker* picker = sheet.picker()->findChild<EmojiPicker*>();
    ASSERT_TRUE(picker);
    picker->pick("🏠🎉");
    EXPECT_EQ(model.icon(), "🏠");
    EXPECT_FALSE(model.picking());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.picker(); }, 5000));
    EXPECT_EQ(sheet.emojiButton()->text(), "Change Emoji");
    EXPECT_TRUE(sheet.removeButton()->isVisible());
    EXPECT_EQ(sheet.avatar()->avatar(), TeamAvatar::emoji("🏠"));

    // Closing the picker any other way tells the model.
    sheet.emojiButton()->click();
    ASSERT_TRUE(sheet.picker());
    sheet.picker()->close();
    EXPECT_FALSE(model.picking());

    // A colour button picks its colour; pressed again, it clears it.
    GroupNameSheet::Swatch* green = sheet.swatches()[2];
    green->click();
    EXPECT_EQ(model.color(), "green");
    for (GroupNameSheet::Swatch* s : sheet.swatches()) EXPECT_EQ(s->isChecked(), s == green) << s->name().toStdString();
    EXPECT_EQ(sheet.avatar()->avatar().kind, TeamAvatar::Kind::emoji);
    EXPECT_TRUE(sheet.avatar()->avatar().color);
    Render::save(Render::grab(&sheet), "GroupNameSheet-picked");
    green->click();
    EXPECT_EQ(model.color(), "");
    EXPECT_FALSE(green->isChecked());

    sheet.removeButton()->click();
    EXPECT_EQ(model.icon(), "");
    EXPECT_FALSE(sheet.removeButton()->isVisible());
    EXPECT_EQ(sheet.avatar()->avatar().kind, TeamAvatar::Kind::group);
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(g.bytes("group-name"));  // nothing written before Save
}

TEST(GroupNameSheet, SaveAndCancelEndTheSheetOnItsOwnAndOverTheTeamChatWindow)
{
    GroupSheet g;
    g.home.file("group-name", "Old\n");
    for (bool attached : {false, true}) {
        if (attached) {
            TeamChatWindows::open();
            ASSERT_TRUE(QTest::qWaitFor([] { return TeamChatWindow::existing() && TeamChatWindow::existing()->isVisible(); }, 5000));
        }
        const char* where = attached ? "attached" : "alone";

        // Cancel: the files stay as they were.
        ShellNavigation().openGroupNameSheet(groupId);
        QPointer<QDialog> dialog = shownSheet();
        ASSERT_TRUE(dialog) << where;
        EXPECT_EQ(dialog->parentWidget(), attached ? static_cast<QWidget*>(TeamChatWindow::existing()) : nullptr) << where;
        EXPECT_EQ(dialog->windowModality(), attached ? Qt::WindowModal : Qt::NonModal) << where;
        GroupNameSheet* sheet = sheetIn(dialog);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->nameField()->text(), "Old") << where;
        sheet->nameField()->clear();
        QTest::keyClicks(sheet->nameField(), "Abandoned");
        sheet->cancelButton()->click();
        EXPECT_TRUE(gone(dialog)) << where;
        EXPECT_EQ(g.bytes("group-name"), QByteArray("Old\n")) << where;

        // Save: written, then ended. Every opening starts from the files.
        ShellNavigation().openGroupNameSheet(groupId);
        dialog = shownSheet();
        ASSERT_TRUE(dialog) << where;
        sheet = sheetIn(dialog);
        EXPECT_EQ(sheet->nameField()->text(), "Old") << where;
        sheet->nameField()->clear();
        QTest::keyClicks(sheet->nameField(), "  Team  ");
        sheet->swatches()[0]->click();
        sheet->saveButton()->click();
        EXPECT_TRUE(gone(dialog)) << where;
        EXPECT_EQ(g.bytes("group-name"), QByteArray("Team\n")) << where;
        EXPECT_EQ(g.bytes("group-color"), QByteArray("blue\n")) << where;
        g.home.file("group-name", "Old\n").remove("group-color");
    }

    // Escape is Cancel, Return is Save.
    g.home.file("group-color", "blue\n");
    ShellNavigation().openGroupNameSheet(groupId);
    QPointer<QDialog> dialog = shownSheet();
    ASSERT_TRUE(dialog);
    QTest::keyClick(sheetIn(dialog)->nameField(), Qt::Key_Escape);
    EXPECT_TRUE(gone(dialog));
    ShellNavigation().openGroupNameSheet(groupId);
    dialog = shownSheet();
    ASSERT_TRUE(dialog);
    sheetIn(dialog)->swatches()[0]->click();  // blue was picked: cleared
    QTest::keyClick(sheetIn(dialog)->nameField(), Qt::Key_Return);
    EXPECT_TRUE(gone(dialog));
    EXPECT_FALSE(QFileInfo::exists(g.home.dir() + "/group-color"));
}

// Save while the group's profile is open: the profile shows the new name at once,
// as the thread's header does, though the store publishes nothing for the files.
TEST(GroupNameSheet, SaveRenamesTheOpenProfileToo)
{
    GroupSheet g;
    TeamChatState& state = TeamChat::state();
    AgentStore& store = g.data.store();
    state.open(ChatID::dm(groupId));
    state.setPane(TeamChatState::Pane::profile);
    ProfilePane pane(store, state, People::shared());
    pane.resize(340, 700);
    pane.show();
    const auto texts = [&] {
        QStringList out;
        for (QLabel* l : pane.findChildren<QLabel*>())
            if (l->isVisibleTo(&pane)) out << l->text();
        return out;
    };
    // Made from the members' names first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !texts().filter("Bo").isEmpty(); }, 5000)) << texts().join(" | ").toStdString();
    EXPECT_FALSE(texts().contains("Roommates")) << texts().join(" | ").toStdString();
    // The store has read everything there is: Save's reading publishes nothing new.
    // (The fixture's store() reloads the people, which refreshes the pane: ask it first.)
    const DirectChat chat = g.chat();
    for (int i = 0; i < 3; ++i) {
        store.refresh();
        QCoreApplication::processEvents();
    }
    QSignalSpy published(&store, &AgentStore::runsChanged);
    QSignalSpy agents(&store, &AgentStore::agentsChanged);
    QSignalSpy people(&People::shared(), &People::reloaded);

    GroupNameModel model;
    model.load(chat);
    model.setName("Roommates");
    model.save(chat, store, state);
    EXPECT_TRUE(QTest::qWaitFor([&] { return texts().contains("Roommates"); }, 5000)) << texts().join(" | ").toStdString();
    EXPECT_EQ(published.count() + agents.count() + people.count(), 0);
}

// The name field is centred, and its placeholder shows while it has the focus too:
// the field as drawn focused and empty differs from the same field with no placeholder.
TEST(GroupNameSheet, ThePlaceholderShowsWhileTheFieldHasTheFocus)
{
    GroupSheet g;
    GroupNameModel model;
    GroupNameSheet sheet(g.chat(), model, [] {});
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    QLineEdit* field = sheet.nameField();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    ASSERT_TRUE(field->text().isEmpty());
    ASSERT_FALSE(field->placeholderText().isEmpty());
    const QImage with = field->grab().toImage();
    const QString placeholder = field->placeholderText();
    field->setPlaceholderText(QString());
    const QImage without = field->grab().toImage();
    field->setPlaceholderText(placeholder);
    ASSERT_EQ(with.size(), without.size());
    int differing = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) differing += with.pixel(x, y) != without.pixel(x, y);
    EXPECT_GT(differing, 20);
}
