// A channel of the assistant's conversations drawn offscreen over real run
// folders and the real store: its rows, its own empty text, a click opening a
// conversation, and no read marks when it is shown.
#include "history/view/StatusRowView.h"
#include "hub/HubState.h"
#include "reports/view/ChannelPane.h"
#include "reports/view/ChannelRow.h"
#include "reports/view/ListHeader.h"
#include "platform/Defaults.h"
#include "support/FakeClock.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"
#include "ui/IconTile.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A fixed "now" at noon, later than every run in these tests, so the drawn dates do not depend on
// the day the tests run.
const QDateTime shownAt(QDate(2026, 3, 10), QTime(12, 0, 0));

// Gives "-" for a label that is missing or hidden, so one comparison covers both the text and
// whether it shows. isHidden looks at the label's own flag, so it also works while the parent is
// not on screen.
QString text(const QWidget* parent, const QString& name)
{
    const auto* label = parent->findChild<QLabel*>(name);
    return label && !label->isHidden() ? label->text() : QString("-");
}

}  // namespace

TEST(ChannelPane, AnEmptyChannelSaysNothingHere)
{
    FakeClock clock{shownAt};
    ChatData data;
    data.agent("chat");
    // Two conversations exist, but their modes, "brief" and "board", do not belong to Talk. The
    // pane has to be empty because it filters, not because the store is.
    data.chatRun("chat", "20260310-090000", "A brief", "done", QString("brief"));
    data.chatRun("chat", "20260310-080000", "A meeting", "done", QString("board"));
    HubState state;
    ChannelPane pane("Talk", data.store(), state);
    // Drawn before the checks, because isVisible is true only for a widget whose ancestors are
    // shown as well.
    Render::save(Render::grab(&pane, {560, 240}), "channel-empty");
    EXPECT_EQ(text(pane.header(), "title"), "Talk to Mirel");
    EXPECT_EQ(text(pane.header(), "note"), "-");
    EXPECT_EQ(pane.header()->findChild<IconTile*>("tile")->symbol(), "waveform");
    EXPECT_FALSE(pane.header()->archivedSwitch()->isVisible());
    EXPECT_TRUE(pane.emptyText()->isVisible());
    EXPECT_EQ(pane.emptyText()->text(), "Nothing here.");
    EXPECT_TRUE(pane.rows().isEmpty());
}

TEST(ChannelPane, RowsOfTheChannelAndAClickOpensOne)
{
    FakeClock clock{shownAt};
    // Set before the pane is built, as the expected row times, such as 07:15, are in 24-hour form.
    Defaults::shared().setText("clock.style", "24");
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-070000", "Where is my parcel? It was due on Monday and the tracking page has said "
                                            "“in transit” for four days now.", "done", QString("telegram"))
        .sessionID("s1")
        .seen()
        .result("Let me look.");
    // This run names no mode; resuming "s1" is what puts it into the Telegram conversation. It is
    // also the one turn there not marked seen, which makes the whole row semibold.
    data.chatRun("chat", "20260310-071500", "And now?")
        .resume("s1")
        .result("It left the depot this morning.\n\nThe courier expects to deliver between 2 and 4 pm today; "
                "you can follow the van on the map once it is two stops away, and the driver will ring twice "
                "before leaving it with a neighbour.\nNothing else to do.");
    data.chatRun("chat", "20260309-180000", "Remind me to call Ana", "done", QString("telegram")).seen().result("Done.");
    data.chatRun("chat", "20260310-060000", "Not for this channel", "done", QString("phone"));
    AgentStore& store = data.store();
    HubState state;
    ChannelPane pane("Telegram", store, state);
    Render::save(Render::grab(&pane, {560, 360}), "channel-telegram");

    EXPECT_EQ(text(pane.header(), "title"), "Telegram");
    EXPECT_EQ(pane.header()->findChild<IconTile*>("tile")->symbol(), "paperplane.fill");
    ASSERT_EQ(pane.rows().size(), 2);
    EXPECT_FALSE(pane.emptyText()->isVisible());

    // Rows are ordered newest first. The conversation keeps the id of its first run, 07:00, while
    // its "when" line shows the last turn, 07:15.
    ChannelRow* parcel = pane.rows().at(0);
    EXPECT_EQ(parcel->chat().id, "20260310-070000");
    EXPECT_TRUE(parcel->question()->text().startsWith("Where is my parcel?"));
    EXPECT_TRUE(parcel->question()->isVisible());
    EXPECT_TRUE(parcel->question()->property("semibold").toBool());
    EXPECT_FALSE(pane.rows().at(1)->question()->property("semibold").toBool());
    EXPECT_TRUE(parcel->findChild<ClampedText*>("answer")->isVisible());
    // The answer has several paragraphs, but the row shows them as one run of text without line
    // breaks.
    EXPECT_FALSE(parcel->findChild<ClampedText*>("answer")->text().contains('\n'));
    EXPECT_EQ(text(parcel, "when"), "Mar 10, 2026 at 07:15 · 2 messages");
    EXPECT_EQ(text(pane.rows().at(1), "when"), "Mar 9, 2026 at 18:00");
    EXPECT_FALSE(pane.rows().at(1)->row().waiting);

    // Shown, it marks nothing seen: the unseen answer stays emphasised.
    EXPECT_FALSE(store.views().conversations("chat").at(0).turns.last().seen);
    // Checked on disk as well as in the store: the run folder must not have gained a "seen" file.
    EXPECT_FALSE(QFileInfo::exists(data.runsDir("chat") + "/20260310-071500/seen"));

    // A click anywhere on the row opens the conversation; once the hub has
    // marked its runs seen, the row turns regular.
    QTest::mouseClick(parcel, Qt::LeftButton, {}, QPoint(parcel->width() - 5, parcel->height() / 2));
    EXPECT_EQ(state.selection(), HubSelection::chat("20260310-070000"));
    // Done by hand because no hub view exists in this test to mark the runs when the selection
    // changes.
    store.operations().markSeen(store.views().conversations("chat").at(0).turns);
    EXPECT_FALSE(pane.row("20260310-070000")->row().waiting);
    EXPECT_FALSE(parcel->question()->property("semibold").toBool());
    EXPECT_TRUE(parcel->question()->isVisible());
    EXPECT_EQ(pane.row("20260310-070000"), parcel);  // the same row, changed in place
}

TEST(ChannelPane, AnUnknownChannelIsTitledByItsName)
{
    FakeClock clock{shownAt};
    ChatData data;
    data.agent("chat");
    HubState state;
    // A name the pane does not know still gets a usable header: the name itself as title and a
    // general chat bubble as symbol.
    ChannelPane pane("Fax", data.store(), state);
    EXPECT_EQ(text(pane.header(), "title"), "Fax");
    EXPECT_EQ(pane.header()->findChild<IconTile*>("tile")->symbol(), "bubble.left.fill");
}
