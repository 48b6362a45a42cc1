// The name question: through the alerts service, and the native dialog offscreen.
#include "history/HistoryMenus.h"
#include "platform/Alerts.h"
#include "support/FakeAlerts.h"
#include "support/QtPrinting.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

// Covers the name question at two levels. The first test puts a fake alerts service under
// HistoryMenus::ask and checks what comes back for each typed text and button, and what the
// service was asked. The second opens the real dialog and answers it from a timer that fires
// inside its modal loop, so each reply must be set up before the question is asked.
TEST(HistoryAsk, ReturnsTheTrimmedTextOfTheFirstButtonOnly)
{
    FakeAlerts alerts;
    // No result means there is no name to use: another button, a dismissal, or text that is blank
    // once trimmed. In "\tPlans \n" the tab goes, but the line break stays and shields the space
    // before it.
    const struct {
        const char* typed;
        int button;
        std::optional<QString> result;
    } table[] = {
        {"  Plans  ", 0, QStringLiteral("Plans")},
        {"\tPlans \n", 0, QStringLiteral("Plans \n")},  // line breaks are not trimmed
        {"   ", 0, std::nullopt},
        {"", 0, std::nullopt},
        {"Plans", 1, std::nullopt},   // "Cancel"
        {"Plans", -1, std::nullopt},  // dismissed
    };
    for (const auto& row : table) {
        alerts.type(row.typed);
        alerts.answerWith(row.button);
        EXPECT_EQ(HistoryMenus::ask("New Folder", "New Folder", "Create"), row.result) << row.typed << row.button;
    }
    ASSERT_FALSE(alerts.questions().isEmpty());
    // Every row asks with the same words, so the first question stands for all.
    const Alerts::TextQuestion& q = alerts.questions().first();
    EXPECT_EQ(q.message, "New Folder");
    EXPECT_EQ(q.text, "New Folder");
    EXPECT_EQ(q.buttons, (QStringList{"Create", "Cancel"}));
    EXPECT_EQ(q.fieldWidth, 260);
    EXPECT_EQ(q.fieldHeight, 24);
    EXPECT_TRUE(alerts.shown().isEmpty());
}

TEST(HistoryAsk, TheNativeQuestionHasItsFieldButtonsAndFocus)
{
    const auto native = Alerts::makeNative();
    struct Seen {
        QString message, text;
        QSize field;
        QStringList buttons;
        bool focused = false;
        bool firstIsDefault = false;
    } seen;
    // Looks at the open dialog from inside its modal loop, then answers it.
    auto answer = [&](bool confirm, const QString& typed) {
        // ask blocks until the dialog closes, so the timer has to be armed beforehand. The two
        // arguments are captured by value because this runs after the outer lambda has returned.
        QTimer::singleShot(0, [&, confirm, typed] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            auto* field = dialog->findChild<QLineEdit*>();
            ASSERT_TRUE(field);
            seen.message = dialog->findChild<QLabel*>()->text();
            seen.text = field->text();
            seen.field = field->size();
            // Asks the dialog which child holds its focus, which doesn't depend on the window
            // being active.
            seen.focused = dialog->focusWidget() == field;
            const auto buttons = dialog->findChildren<QPushButton*>();
            // This runs once per question; without clearing, the second pass would list four
            // buttons.
            seen.buttons.clear();
            for (auto* b : buttons) seen.buttons << b->text();
            seen.firstIsDefault = !buttons.isEmpty() && buttons.first()->isDefault() && !buttons.last()->isDefault();
            field->setText(typed);
            buttons.at(confirm ? 0 : 1)->click();
        });
    };
    answer(true, "  Trip notes ");
    auto result = native->ask({"Rename Folder", "Plans", {"Rename", "Cancel"}, 260, 24});
    EXPECT_EQ(result.button, 0);
    // The dialog hands back the text as typed, spaces included; trimming belongs to
    // HistoryMenus::ask.
    EXPECT_EQ(result.text, "  Trip notes ");
    EXPECT_EQ(seen.message, "Rename Folder");
    EXPECT_EQ(seen.text, "Plans");
    EXPECT_EQ(seen.field, QSize(260, 24));
    EXPECT_EQ(seen.buttons, (QStringList{"Rename", "Cancel"}));
    EXPECT_TRUE(seen.focused);
    EXPECT_TRUE(seen.firstIsDefault);

    answer(false, "x");
    result = native->ask({"Rename Folder", "Plans", {"Rename", "Cancel"}, 260, 24});
    EXPECT_EQ(result.button, 1);
}
