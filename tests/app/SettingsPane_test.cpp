/*
 * Pins the settings panes: their order, titles, icons and colours, which of them a flavor shows,
 * and how the navigator holds the selected one. allCases() lists all fourteen, while visible()
 * filters them by flavor and, for the chief pane, by the stored "labs.chief" switch. SettingsNav
 * starts at the value of first(), or at general when that is empty, and signals when its pane
 * changes. Flavor and switch belong to the process, so the cases reset that state before setting
 * their own.
 */
#include "app/Flavor.h"
#include "app/SettingsNav.h"
#include "app/SettingsPane.h"
#include "base/Owner.h"
#include "platform/Defaults.h"
#include "support/TestHome.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
void startAsSettingsPane(const char* flavor)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", flavor);
    // The result is dropped; the call has the flavor looked up while the variable just set is in
    // force.
    Flavor::current();
}

QStringList titles(const QList<SettingsPane>& panes)
{
    QStringList out;
    for (SettingsPane p : panes) out << p.title();
    return out;
}
}  // namespace

TEST(SettingsPane, TableOfTitlesIconsAndColours)
{
    const QList<SettingsPane> all = SettingsPane::allCases();
    ASSERT_EQ(all.size(), 14);
    // Compared as a whole and in order, so a pane that is added, renamed or moved has to change
    // here too.
    EXPECT_EQ(titles(all), (QStringList{"General", "Chats", "Features", "Dock", "Lenses", "Screenshots", "Voice",
                                        "Models", "Toolbox", "Assistant", "Packages", "Location", "Chief of Staff",
                                        "Support"}));
    // The raw value is an identifier of its own: no title in the list above reads "Telegram", so
    // one can't be derived from the other.
    EXPECT_EQ(SettingsPane(SettingsPane::telegram).rawValue(), "telegram");
    EXPECT_EQ(SettingsPane(SettingsPane::chats).icon(), "message.fill");
    EXPECT_EQ(SettingsPane(SettingsPane::support).icon(), "heart.fill");
    EXPECT_EQ(SettingsPane(SettingsPane::support).color(), Palette::System::red);
    EXPECT_EQ(SettingsPane(SettingsPane::dock).color(), Palette::System::indigo);
    for (auto gray : {SettingsPane::general, SettingsPane::toolbox, SettingsPane::chief})
        EXPECT_TRUE(SettingsPane(gray).isGray()) << SettingsPane(gray).rawValue().toStdString();
}

TEST(SettingsPane, VisiblePanesByEditionAndTheChiefSwitch)
{
    // The chief switch adds one row at its place in the full order, which for ostrilla is before
    // Support. tavlin ignores the switch: both of its lists hold the same five panes.
    struct Case {
        const char* flavor;
        bool chief;
        QStringList shown;
    } cases[] = {
        {"tromble", false, {"General", "Chats", "Features", "Dock", "Lenses", "Screenshots", "Voice", "Models",
                            "Toolbox", "Assistant", "Packages", "Location"}},
        {"tromble", true, {"General", "Chats", "Features", "Dock", "Lenses", "Screenshots", "Voice", "Models",
                           "Toolbox", "Assistant", "Packages", "Location", "Chief of Staff"}},
        {"ostrilla", false, {"General", "Chats", "Voice", "Models", "Assistant", "Packages", "Support"}},
        {"ostrilla", true, {"General", "Chats", "Voice", "Models", "Assistant", "Packages", "Chief of Staff", "Support"}},
        {"tavlin", false, {"General", "Features", "Dock", "Lenses", "Screenshots"}},
        {"tavlin", true, {"General", "Features", "Dock", "Lenses", "Screenshots"}},
    };
    for (const Case& c : cases) {
        startAsSettingsPane(c.flavor);
        Defaults::shared().setBool("labs.chief", c.chief);
        EXPECT_EQ(titles(SettingsPane::visible()), c.shown) << c.flavor << " chief " << c.chief;
    }
    // Anything but a stored true leaves the row out.
    startAsSettingsPane("tromble");
    Defaults::shared().setText("labs.chief", "yes");
    // The text "yes" doesn't count as on: 12 rows are the tromble list without Chief of Staff, and
    // a stored true would give 13.
    EXPECT_EQ(SettingsPane::visible().size(), 12);
}

TEST(SettingsNav, StartsAtTheFirstPaneOrGeneralAndSaysWhenItMoves)
{
    // first() hands out a reference to a value that outlives each navigator and is read at
    // construction. It is set before building one and emptied afterwards, or later navigators
    // would start at voice too.
    SettingsNav::first() = SettingsPane::voice;
    SettingsNav fromFlag;
    EXPECT_EQ(fromFlag.pane(), SettingsPane(SettingsPane::voice));
    SettingsNav::first() = std::nullopt;
    SettingsNav plain;
    EXPECT_EQ(plain.pane(), SettingsPane(SettingsPane::general));

    QSignalSpy moved(&plain, &SettingsNav::paneChanged);
    plain.setPane(SettingsPane::general);
    EXPECT_EQ(moved.count(), 0);
    plain.setPane(SettingsPane::chief);
    // Having no pane is a state like any other, so clearing counts as a move: chief and this make
    // two signals, while setting general again made none.
    plain.setPane(std::nullopt);
    EXPECT_EQ(moved.count(), 2);
    EXPECT_FALSE(plain.pane().has_value());
    // One shared navigator for the process.
    EXPECT_EQ(&SettingsNav::shared(), &SettingsNav::shared());
}
