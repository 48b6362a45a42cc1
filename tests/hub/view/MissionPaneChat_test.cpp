// The mission page's chat panel beside the runs, in windows of every width.
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "hub/HubState.h"
#include "hub/view/HubReadingPane.h"
#include "hub/view/HubView.h"
#include "platform/Defaults.h"
#include "reports/view/MissionChat.h"
#include "reports/view/Transcript.h"
#include "reports/view/TurnView.h"
#include "teamchat/ChatData.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// A thread in the mission's chat with a question on one long line and a long answer:
// both wrap to the width the chat panel is shown at, at the first showing and at every
// width the window is narrowed to, and again in a window opened narrow. The panel itself
// stands whole in the window beside the runs, its header's text whole too: a window
// asked to be narrower than the runs and the panel need stays as wide as they need.
TEST(MissionPane, TheChatsQuestionAndAnswerWrapToThePanelAtEveryWidth)
{
    ChatData data;
    const QString title = "Alpha, the competitors' prices in every market we sell in";
    data.mission("mission-x", QJsonObject{{"title", title}});
    data.run("mission-x", "20261216-080000").report("pull").result("Three things moved.");
    QString answer;
    for (int i = 0; i < 6; ++i)
        answer += "## Item " + QString::number(i) + "\n\n"
            + QString("The top item goes deeper than the report said, with the numbers behind it. ").repeated(6) + "\n\n";
    data.run("mission-x", "20261216-090000", "About your report of 16 Dec 2026 at 08:00: Go deeper on the top item")
        .status("done")
        .result(answer);
    AgentStore& store = data.store();
    const auto check = [&](HubView& view, int width) {
        const std::string at = std::to_string(width);
        auto* chat = view.findChild<MissionChat*>();
        ASSERT_TRUE(chat) << at;
        Transcript* transcript = chat->transcript();
        ASSERT_TRUE(transcript) << at;
        ASSERT_EQ(transcript->turns().size(), 1) << at;
        TurnView* turn = transcript->turns().first();
        QWidget* viewport = transcript->viewport();
        const QRect shown = viewport->rect();
        auto* bubble = turn->findChild<QLabel*>("question");
        ASSERT_TRUE(bubble && turn->reply()) << at;
        for (QWidget* part : {static_cast<QWidget*>(bubble), turn->reply()}) {
            const QRect box(part->mapTo(viewport, QPoint()), part->size());
            // Across, that is: the thread scrolls up and down.
            EXPECT_TRUE(box.left() >= shown.left() && box.right() <= shown.right()) << at << ": " << part->metaObject()->className() << " at " << box.x() << "+"
                                             << box.width() << " in a panel " << shown.width() << " wide";
        }
        // Every line the question wraps into is inside its bubble.
        EXPECT_GE(bubble->height(), bubble->heightForWidth(bubble->width())) << at;
        QLabel* header = chat->headerLabel();
        EXPECT_TRUE(chat->rect().contains(QRect(header->mapTo(chat, QPoint()), header->size()))) << at;
        const QRect words = header->fontMetrics().boundingRect(header->contentsRect(), header->wordWrap() ? Qt::TextWordWrap : 0,
                                                              header->text());
        EXPECT_TRUE(header->contentsRect().contains(words)) << at << ": the header needs " << words.width() << "×"
                                                           << words.height() << ", has " << header->contentsRect().width()
                                                           << "×" << header->contentsRect().height();
        const QRect panel(chat->mapTo(&view, QPoint()), chat->size());
        const QWidget* runs = view.findChild<QScrollArea*>("runScroll");
        const QRect runsBox(runs->mapTo(&view, QPoint()), runs->size());
        EXPECT_LE(panel.right(), view.rect().right()) << at << ": the panel ends at " << panel.right() << " in a window "
                                                      << view.width() << " wide";
        EXPECT_GT(panel.left(), runsBox.right()) << at;
        EXPECT_GE(runs->width(), 300) << at;
        EXPECT_GE(panel.width(), 300) << at;
        EXPECT_GE(view.width(), width) << at;
        // The page's own title is cut at its end only where the header has no room for it.
        if (width >= 1400) EXPECT_EQ(view.findChild<QLabel*>("title")->text(), title) << at;
    };
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setSelection(HubSelection::mission("mission-x"));
    state.setMissionChatOpen(true);
    {
        HubView view(store, state, People::shared());
        view.resize(1700, 1000);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        for (const int width : {1700, 1400, 774}) {
            view.resize(width, 1000);
            QApplication::processEvents();
            QApplication::processEvents();
            check(view, width);
        }
    }
    {
        HubView narrow(store, state, People::shared());
        narrow.resize(900, 1000);
        narrow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&narrow));
        QApplication::processEvents();
        check(narrow, 900);
    }
    // Opened in a window at the least it has without the panel: the window widens.
    state.setMissionChatOpen(false);
    HubView closed(store, state, People::shared());
    closed.resize(774, 1000);
    closed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&closed));
    QApplication::processEvents();
    ASSERT_EQ(closed.width(), 774);
    state.setMissionChatOpen(true);
    // The panel's need goes up the layouts one turn of the event loop at a time.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto* chat = closed.findChild<MissionChat*>();
        return chat && chat->isVisible() && chat->mapTo(&closed, QPoint()).x() + chat->width() <= closed.width();
    }, 5000));
    check(closed, 774);

    // With the fleet chart beside the page, the panel stands whole before the chart.
    state.setShowChart(true);
    const auto panelEnd = [&] {
        const auto* chat = closed.findChild<MissionChat*>();
        return chat->mapTo(&closed, QPoint()).x() + chat->width();
    };
    QWidget* chart = closed.reading()->chart();
    EXPECT_TRUE(QTest::qWaitFor([&] { return chart->isVisible() && panelEnd() <= chart->mapTo(&closed, QPoint()).x(); }, 5000))
        << "the panel ends at " << panelEnd() << ", the chart starts at " << chart->mapTo(&closed, QPoint()).x();
    EXPECT_LE(chart->mapTo(&closed, QPoint()).x() + chart->width(), closed.width());
    check(closed, 774);
}
