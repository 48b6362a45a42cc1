// The Assistant, Location and Chief of Staff panes, in the settings window,
// over the settings store, a stand-in for the Telegram bridge and doubles of
// the location, calendar and mail services.
#include "app/AppName.h"
#include "app/Appearance.h"
#include "app/Mirel.h"
#include "app/Navigation.h"
#include "app/SettingsNav.h"
#include "platform/Defaults.h"
#include "settings/Location.h"
#include "settings/MacAccess.h"
#include "settings/view/AssistantPane.h"
#include "settings/view/ChiefPane.h"
#include "settings/view/LocationPane.h"
#include "settings/view/SettingsPanes.h"
#include "settings/view/SettingsView.h"
#include "phone/view/OlvekPair.h"
#include "setup/view/MirelSetup.h"
#include "shell/ShellNavigation.h"
#include "support/FakeAlerts.h"
#include "support/FakeCalendarAccess.h"
#include "support/FakeGeocoder.h"
#include "support/FakeMailAccess.h"
#include "support/FakePositionSource.h"
#include "support/LogLines.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "telegram/Telegram.h"
#include "ui/FormSection.h"
#include "ui/MirelNameField.h"
#include "ui/ToggleSwitch.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

SettingsBindings::Effects noEffects() { return {[] {}, [] {}, [] {}}; }

// The text must match exactly, the "…" included. A hidden button counts as absent and gives null,
// which some tests use to check that a button has gone. isVisibleTo(pane) asks whether it would
// show if the pane did, so this also works on a pane that is not on screen.
QPushButton* button(QWidget* pane, const QString& text)
{
    for (QPushButton* b : pane->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisibleTo(pane)) return b;
    return nullptr;
}

// Matches the accessible name, which carries the row's label, since that is what tells one switch
// from another here.
ToggleSwitch* toggle(QWidget* pane, const QString& text)
{
    for (ToggleSwitch* t : pane->findChildren<ToggleSwitch*>())
        if (t->accessibleName() == text && t->isVisibleTo(pane)) return t;
    return nullptr;
}

// The value shown beside a labelled row, when the row shows.
std::optional<QString> value(QWidget* pane, const QString& label)
{
    for (QLabel* l : pane->findChildren<QLabel*>())
        if (l->accessibleName() == label && l->isVisibleTo(pane)) return l->text();
    // A missing or hidden row gives nullopt, which differs from a row that shows an empty text.
    return std::nullopt;
}

// The texts of the visible rows, top to bottom: labels of switches, buttons and labelled rows.
QStringList rowTexts(QWidget* pane)
{
    struct Row {
        int y;
        QString text;
    };
    // findChildren follows the object tree, not the layout, so the rows are collected with their
    // heights first and sorted afterwards.
    QList<Row> rows;
    for (QWidget* w : pane->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(pane)) continue;
        QString text;
        // A label without an accessible name is skipped, which keeps captions out of the list. A
        // name field is read through its inner line edit, giving for example "Name: Orla".
        if (auto* b = qobject_cast<QPushButton*>(w)) text = b->text();
        else if (auto* t = qobject_cast<ToggleSwitch*>(w)) text = t->accessibleName();
        else if (auto* n = qobject_cast<MirelNameField*>(w)) text = "Name: " + n->field()->text();
        else if (auto* l = qobject_cast<QLabel*>(w); l && !l->accessibleName().isEmpty())
            text = l->accessibleName() + ": " + l->text();
        else continue;
        // Measured from the pane and not from the direct parent, so that rows in different
        // containers can be compared.
        rows.append({w->mapTo(pane, QPoint(0, 0)).y(), text});
    }
    // Stable, so widgets at the same height keep the order in which findChildren gave them and the
    // expected lists do not vary between runs.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.y < b.y; });
    QStringList out;
    for (const Row& r : rows) out << r.text;
    return out;
}

// A bot that is set up but switched off. The status is a fixed text, so the pane can read "Status:
// On" while its switch is off and the actions that need the bridge are disabled.
Telegram::StandIn bridge()
{
    Telegram::StandIn b;
    b.configured = true;
    b.enabled = false;
    b.botName = "vesk_bot";
    b.status = "On";
    b.ownerName = "Ana";
    b.businessID = "biz-1";
    return b;
}

// Declared first in each test, so it is destroyed last: a LocationPane's Location is built on the
// source and the geocoder in here. The calendar starts with full access, and tests that need
// another status set it before they build the view.
struct Doubles {
    FakePositionSource source;
    FakeGeocoder geocoder;
    FakeCalendarAccess calendar{CalendarAccess::Status::fullAccess};
    FakeMailAccess mail;
    FakeAlerts alerts;
};

// Shows the pane in a settings window laid out offscreen; returns the pane's form.
template <typename T>
T* open(SettingsView& view, SettingsPane pane)
{
    // The pane is selected before the grab, so that the grab lays out this one. The cast gives
    // null when the widget is of another type, which is why every caller asserts the result before
    // using it.
    SettingsNav::shared().setPane(pane);
    Render::grab(&view, QSize(760, 700));
    return qobject_cast<T*>(view.paneWidget(pane));
}

}  // namespace

TEST(AssistantPane, BeforeABotIsSetUpItOffersTheSetUpAndTheShortFooter)
{
    Doubles doubles;
    Telegram::setStandInForTesting(std::nullopt);
    // A name other than "Mirel" shows that both the name row and the footer take it from the
    // settings.
    Defaults::shared().set(Mirel::nameKey, QString("Orla"));
    SettingsView view(noEffects());
    auto* pane = open<AssistantPane>(view, SettingsPane::telegram);
    ASSERT_TRUE(pane);
    EXPECT_EQ(view.title(), "Assistant");
    EXPECT_EQ(rowTexts(pane), (QStringList{"Name: Orla", "Set up your assistant on your phone…", "Status: Off",
                                           "New conversation", "Keep this computer awake while the assistant is on",
                                           "Draft replies in chats you connect to the bot", "Your account: Not connected",
                                           "Pair your iPhone (Olvek)…", "A brief on the phone when scheduled runs finish",
                                           "Every report too, in full"}));
    // Off: the actions that need the bridge are disabled; the other switches stay usable.
    EXPECT_FALSE(button(pane, "New conversation")->isEnabled());
    EXPECT_FALSE(toggle(pane, "A brief on the phone when scheduled runs finish")->isEnabled());
    EXPECT_FALSE(toggle(pane, "Every report too, in full")->isEnabled());
    EXPECT_TRUE(toggle(pane, "Keep this computer awake while the assistant is on")->isEnabled());
    EXPECT_TRUE(toggle(pane, "Draft replies in chats you connect to the bot")->isEnabled());
    // The stored switches with their fallbacks.
    EXPECT_TRUE(toggle(pane, "Keep this computer awake while the assistant is on")->isChecked());
    EXPECT_TRUE(toggle(pane, "Draft replies in chats you connect to the bot")->isChecked());
    // Checked although disabled above: without a bridge the switch cannot be used, but it still
    // shows its stored or fallback value.
    EXPECT_TRUE(toggle(pane, "A brief on the phone when scheduled runs finish")->isChecked());
    EXPECT_FALSE(toggle(pane, "Every report too, in full")->isChecked());
    EXPECT_EQ(pane->section()->footer()->text(),
              "Orla is your own Claude on this computer, on your phone, through a Telegram bot you make in a minute. "
              "It runs your own Claude Code on your subscription; nothing is hosted, and your Claude login never "
              "leaves the computer.");
    // The footer contains the name from the settings, so it must be plain text, or markup in a
    // name would be rendered.
    EXPECT_EQ(pane->section()->footer()->textFormat(), Qt::PlainText);
}

TEST(AssistantPane, WithABotItShowsTheBotTheOwnerAndTheLongFooter)
{
    Doubles doubles;
    Telegram::setStandInForTesting(bridge());
    SettingsView view(noEffects());
    auto* pane = open<AssistantPane>(view, SettingsPane::telegram);
    ASSERT_TRUE(pane);
    // This test stores no name, so the rows and the footer use "Mirel".
    EXPECT_EQ(rowTexts(pane),
              (QStringList{"Name: Mirel", "Assistant on Telegram", "Status: On", "Bot: @vesk_bot", "Talks to: Ana",
                           "Forget Ana (the next person to write becomes the owner)", "New conversation",
                           "Keep this computer awake while the assistant is on",
                           "Draft replies in chats you connect to the bot", "Your account: Connected",
                           "Set up again (name, look, bot, goal)…", "Disconnect this bot…", "Pair your iPhone (Olvek)…",
                           "A brief on the phone when scheduled runs finish", "Every report too, in full"}));
    // The footer is made of several parts; the start, one join with its blank line, and the end
    // are checked instead of the whole text.
    const QString footer = pane->section()->footer()->text();
    EXPECT_TRUE(footer.startsWith("To have Mirel draft replies in your own chats: in BotFather, /mybots → your bot"));
    EXPECT_TRUE(footer.contains("write the draft.\n\nMirel is your own Claude on this computer, on your phone."));
    EXPECT_TRUE(footer.endsWith("scheduled runs happen while the bot is on, Labs or not, and end in one brief."));
    EXPECT_FALSE(footer.contains("Mac"));
    EXPECT_EQ(button(pane, "Disconnect this bot…")->toolTip(),
              "Forget the bot's token and owner and stop answering it. The bot stays in Telegram; set up the same or "
              "a new one any time");

    // Switching the bridge on stores the switch and frees the actions that need it.
    EXPECT_FALSE(button(pane, "New conversation")->isEnabled());
    // The click takes effect at once, with no events processed in between. The button and switches
    // are looked up again afterwards, so the checks hold even if the pane rebuilds its rows.
    toggle(pane, "Assistant on Telegram")->click();
    EXPECT_TRUE(Defaults::shared().get(Telegram::onKey));
    EXPECT_TRUE(toggle(pane, "Assistant on Telegram")->isChecked());
    EXPECT_TRUE(button(pane, "New conversation")->isEnabled());
    EXPECT_TRUE(toggle(pane, "Every report too, in full")->isEnabled());

    // The buttons reach the bridge's actions.
    button(pane, "New conversation")->click();
    button(pane, "Forget Ana (the next person to write becomes the owner)")->click();
    EXPECT_EQ(Telegram::standInForTesting()->asked, (QStringList{"newConversation", "forgetOwner"}));
    Telegram::setStandInForTesting(std::nullopt);
}

// Each "after" is the opposite of the switch's fallback, so a single click must reach it: keeping
// awake falls back to on and ends false, the full reports fall back to off and end true.
TEST(AssistantPane, TheSwitchesWriteTheirKeys)
{
    Doubles doubles;
    Telegram::setStandInForTesting(bridge());
    SettingsView view(noEffects());
    auto* pane = open<AssistantPane>(view, SettingsPane::telegram);
    ASSERT_TRUE(pane);
    struct Case {
        const char* row;
        SettingKey<bool> key;
        bool after;
    };
    toggle(pane, "Assistant on Telegram")->click();  // the brief and report switches need the bridge on
    const Case cases[] = {
        {"Keep this computer awake while the assistant is on", Telegram::keepAwakeKey, false},
        {"Draft replies in chats you connect to the bot", Telegram::draftsKey, false},
        {"A brief on the phone when scheduled runs finish", Telegram::briefsKey, false},
        {"Every report too, in full", Telegram::digestsKey, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ToggleSwitch* t = toggle(pane, c.row);
        ASSERT_TRUE(t);
        t->click();
        // stored() and not get(): get() would also return a fallback, while an empty optional
        // differs from one holding false, so this proves that the key was written.
        EXPECT_EQ(Defaults::shared().stored(c.key), std::optional<bool>(c.after));
        EXPECT_EQ(t->isChecked(), c.after);
    }
    Telegram::setStandInForTesting(std::nullopt);
}

TEST(AssistantPane, DisconnectingAsksFirstAndCancelKeepsTheBot)
{
    Doubles doubles;
    Telegram::setStandInForTesting(bridge());
    Defaults::shared().set(Mirel::nameKey, QString("Orla"));
    SettingsView view(noEffects());
    auto* pane = open<AssistantPane>(view, SettingsPane::telegram);
    ASSERT_TRUE(pane);

    // The number is an index into the alert's buttons: 0 is Disconnect, 1 is Cancel, and -1 stands
    // for closing the alert without choosing. It has to be set before the click, because the alert
    // is answered while the click is still running.
    doubles.alerts.answerWith(1);  // Cancel
    button(pane, "Disconnect this bot…")->click();
    ASSERT_EQ(doubles.alerts.shown().size(), 1);
    const Alerts::Alert& alert = doubles.alerts.shown()[0];
    EXPECT_EQ(alert.message, "Disconnect this bot?");
    EXPECT_EQ(alert.informative, "Orla stops answering it, and " + AppName::shown()
                                     + " forgets its token and owner (they go to the Trash). The bot stays in "
                                       "Telegram; you can set it up again any time.");
    EXPECT_EQ(alert.buttons, (QStringList{"Disconnect", "Cancel"}));
    // No line with this prefix in the log means that cancelling did not get as far as the bridge.
    EXPECT_TRUE(TestHome::logLines("telegram: ").isEmpty());

    doubles.alerts.answerWith(-1);  // closed
    // Called directly, without the pane's button, to cover the question being closed.
    SettingsView::confirmDisconnect();
    EXPECT_TRUE(TestHome::logLines("telegram: ").isEmpty());

    doubles.alerts.answerWith(0);
    button(pane, "Disconnect this bot…")->click();
    EXPECT_EQ(Telegram::standInForTesting()->asked, QStringList{"disconnect"});
    Telegram::setStandInForTesting(std::nullopt);
}

TEST(AssistantPane, TheWindowButtonsGoToTheirEntryPoints)
{
    Doubles doubles;
    Telegram::setStandInForTesting(std::nullopt);
    // Installed for this test because the buttons open their windows through Navigation. It is
    // taken out again at the end, after both windows have been reset, so that later tests start
    // without it.
    Navigation::install(std::make_unique<ShellNavigation>());
    SettingsView view(noEffects());
    auto* pane = open<AssistantPane>(view, SettingsPane::telegram);
    ASSERT_TRUE(pane);
    button(pane, "Set up your assistant on your phone…")->click();
    ASSERT_TRUE(MirelSetup::window());
    EXPECT_TRUE(MirelSetup::window()->isVisible());
    button(pane, "Pair your iPhone (Olvek)…")->click();
    ASSERT_TRUE(OlvekPair::window());
    EXPECT_TRUE(OlvekPair::window()->isVisible());
    OlvekPair::resetForTesting();
    MirelSetup::resetForTesting();
    Navigation::install(nullptr);
}

TEST(AssistantPane, TheRelaySlotTakesItsRowBeforeTheBriefSwitches)
{
    Doubles doubles;
    Telegram::setStandInForTesting(std::nullopt);
    // The row is registered before the pane is constructed, so that the pane finds it while
    // building its rows.
    SettingsPanes::addRow(SettingsPanes::relayRow, [](QWidget* parent) {
        auto* field = new QLabel("wss://relay.example", parent);
        field->setAccessibleName("Relay");
        return field;
    });
    AssistantPane pane;
    Render::grab(&pane, QSize(700, 900));
    const QStringList rows = rowTexts(&pane);
    // indexOf gives -1 for a missing row, so the index is asserted before its neighbours are read.
    // value() returns an empty string outside the list, so a relay row at either end fails the
    // comparison instead of crashing.
    const qsizetype relay = rows.indexOf("Relay: wss://relay.example");
    ASSERT_GE(relay, 0) << rows.join(" | ").toStdString();
    EXPECT_EQ(rows.value(relay - 1), "Pair your iPhone (Olvek)…");
    EXPECT_EQ(rows.value(relay + 1), "A brief on the phone when scheduled runs finish");
}

// One pane lives through every change, so each check also shows that it follows the authorization
// and the switch without being rebuilt.
TEST(LocationPane, TheRowsFollowTheAuthorizationAndTheSwitch)
{
    Doubles doubles;
    doubles.source.authorize(Location::Status::denied);
    Location location(doubles.source, doubles.geocoder, [] { return true; });
    LocationPane pane(location);
    EXPECT_EQ(rowTexts(&pane), (QStringList{"Location: Denied. Turn on " + AppName::shown()
                                                + " in the desktop's settings → Privacy → Location Services",
                                            "Allow Location…", "Tell agents where I am"}));
    EXPECT_FALSE(toggle(&pane, "Tell agents where I am")->isEnabled());
    // Once access is denied, the button leads to the desktop's settings, which the source double
    // counts.
    button(&pane, "Allow Location…")->click();
    EXPECT_EQ(doubles.source.settingsOpened, 1);

    doubles.source.authorize(Location::Status::always);
    EXPECT_EQ(rowTexts(&pane), (QStringList{"Location: Allowed", "Tell agents where I am"}));
    // Turning sharing on asks for exactly one position.
    toggle(&pane, "Tell agents where I am")->click();
    EXPECT_TRUE(location.share());
    EXPECT_EQ(doubles.source.fixesAsked, 1);
    Geocoder::Placemark mark;
    mark.locality = "Lyon";
    // The order matters: the position comes first, and the geocoder then answers for it. Only
    // after both does the row change from "Allowed" to the place name.
    doubles.source.send({{45.76, 4.83, 40}});
    doubles.geocoder.answer(mark);
    EXPECT_EQ(value(&pane, "Location"), "Lyon");
    // Switching off takes the place name away again, and the row goes back to the bare
    // authorization.
    toggle(&pane, "Tell agents where I am")->click();
    EXPECT_FALSE(location.share());
    EXPECT_EQ(value(&pane, "Location"), "Allowed");
}

TEST(ChiefPane, EmptyUntilTheLabsSwitchThenThePermissionRows)
{
    Doubles doubles;
    // Write-only access lets the app add events but not read them, so the row must still offer its
    // button.
    doubles.calendar.current = CalendarAccess::Status::writeOnly;
    SettingsView view(noEffects());
    auto* pane = open<ChiefPane>(view, SettingsPane::chief);
    ASSERT_TRUE(pane);
    EXPECT_TRUE(rowTexts(pane).isEmpty());
    EXPECT_FALSE(pane->section()->isVisibleTo(pane));

    // Set through the view's own bindings, so the section appears in the open pane with no new
    // grab.
    view.bindings().setLabs("labs.chief", true);
    EXPECT_TRUE(pane->section()->isVisibleTo(pane));
    EXPECT_EQ(pane->section()->footer()->text(),
              "Agents can read your calendar and inbox on this computer, and open drafts in your mail program for you to send. "
              "Nothing is ever sent for you.");
    EXPECT_EQ(rowTexts(pane), (QStringList{"Calendar: Add-only. " + AppName::shown() + " needs full access to read events",
                                           "Allow Calendar…", "Mail program: Asked the first time Chief reads mail",
                                           "Allow the mail program…"}));

    // A mail note other than "Allowed" keeps the button; "Allowed" removes it.
    button(pane, "Allow the mail program…")->click();
    EXPECT_EQ(value(pane, "Mail program"), "Asking…");
    // The click only starts the request, hence "Asking…" until the double finishes it. An unknown
    // answer keeps the button, so the user can try again, as the next click does.
    doubles.mail.finish(MailAccess::Answer::unknown);
    EXPECT_EQ(value(pane, "Mail program"), "Couldn't reach a mail program");
    EXPECT_TRUE(button(pane, "Allow the mail program…"));
    button(pane, "Allow the mail program…")->click();
    doubles.mail.finish(MailAccess::Answer::allowed);
    EXPECT_EQ(value(pane, "Mail program"), "Allowed");
    EXPECT_FALSE(button(pane, "Allow the mail program…"));

    // Full calendar access removes its button.
    button(pane, "Allow Calendar…")->click();
    doubles.calendar.answer(CalendarAccess::Status::fullAccess);
    EXPECT_EQ(rowTexts(pane), (QStringList{"Calendar: Allowed", "Mail program: Allowed"}));
}

TEST(ChiefPane, TheWindowReadsThePermissionsAgainEachTimeItShows)
{
    Doubles doubles;
    doubles.calendar.current = CalendarAccess::Status::notDetermined;
    EXPECT_EQ(MacAccess::shared().calendar(), CalendarAccess::Status::notDetermined);
    SettingsView view(noEffects());
    // The double changes after the status was read once, so the new value can only come from a
    // fresh reading when the window shows.
    doubles.calendar.current = CalendarAccess::Status::fullAccess;
    Render::grab(&view, QSize(760, 560));
    EXPECT_EQ(MacAccess::shared().calendar(), CalendarAccess::Status::fullAccess);
    // Hidden first, because show() on a window that is already visible would not count as showing
    // it again.
    view.hide();
    doubles.calendar.current = CalendarAccess::Status::denied;
    // This is the answer to a check and not to a request: the note turns to "Allowed" although no
    // button was clicked.
    doubles.mail.checked = MailAccess::Answer::allowed;
    view.show();
    EXPECT_EQ(MacAccess::shared().calendar(), CalendarAccess::Status::denied);
    EXPECT_EQ(MacAccess::shared().mailNote(), "Allowed");
}

TEST(DataPanes, RenderedLightAndDarkWithoutAndWithABridge)
{
    Doubles doubles;
    const SettingKey<bool> labsChief{"labs.chief", false};
    // Without this switch the Chief pane is empty and its picture would show nothing.
    Defaults::shared().set(labsChief, true);
    doubles.mail.checked = MailAccess::Answer::unknown;
    for (const bool dark : {false, true}) {
        QApplication::setPalette(Appearance::palette(dark));
        const QString tone = dark ? "dark" : "light";
        for (const bool withBot : {false, true}) {
            // The bridge is wrapped in an optional by hand because a plain StandIn and nullopt
            // have no common type for the conditional.
            Telegram::setStandInForTesting(withBot ? std::optional<Telegram::StandIn>(bridge()) : std::nullopt);
            SettingsView view(noEffects());
            SettingsNav::shared().setPane(SettingsPane::telegram);
            const QImage shot = Render::grab(&view, QSize(760, 900));
            EXPECT_FALSE(shot.isNull());
            Render::save(shot, QString("SettingsAssistant-") + (withBot ? "bot-" : "") + tone);
        }
        Telegram::setStandInForTesting(std::nullopt);
        for (const SettingsPane pane : {SettingsPane::location, SettingsPane::chief}) {
            SettingsView view(noEffects());
            SettingsNav::shared().setPane(pane);
            Render::save(Render::grab(&view, QSize(760, 560)), "Settings" + pane.title().remove(' ') + "-" + tone);
        }
    }
    // The palette belongs to the application, so the light one is put back for the tests that
    // follow.
    QApplication::setPalette(Appearance::palette(false));
}
