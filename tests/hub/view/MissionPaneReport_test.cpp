// A report open on the mission page, as the hub comes up or opened by a click:
// its text is laid out for its size hint and at the width the page shows it at,
// once each, never at a size the card has only before it is shown.
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "hub/HubState.h"
#include "hub/view/HubView.h"
#include "platform/Defaults.h"
#include "support/FakeClock.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"
#include "reports/view/ReportView.h"
#include "ui/MarkdownView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <optional>
#include <gtest/gtest.h>

namespace {

// The widths the open report's document is laid out at, in order, followed from
// the moment the report is first polished, before anything asks it for a size.
struct ReportLayouts : QObject {
    QList<int> widths;
    QPointer<MarkdownView> view;
    ReportLayouts() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Polish || view || watched->objectName() != QLatin1String("report")) return false;
        view = qobject_cast<MarkdownView*>(watched);
        if (!view) return false;
        QTextDocument* doc = view->document();
        connect(doc->documentLayout(), &QAbstractTextDocumentLayout::update, doc, [this, doc] { widths << int(doc->textWidth()); });
        return false;
    }
};

const char* kLongReport =
    "Revenue is up 4% on the quarter\n"
    "\n"
    "Cloud sales led the quarter, with strong renewals in Europe and two new accounts in Asia that "
    "together made up most of the growth, while the hardware line fell for the third month running.\n"
    "\n"
    "- The board meets on the 14th to look at the plan for the second half of the year and its hiring.\n"
    "- Support tickets went down by a fifth after the new help pages went out in February.\n";

}  // namespace

TEST(MissionPaneReport, TheOpenReportIsLaidOutOnceAtItsWidth)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 9), QTime(9, 0), Qt::LocalTime));
    ChatData data;
    data.mission("mission-x", QJsonObject{{"title", "Morning research"}});
    data.run("mission-x", "20260309-080000").report("pull", 0.2, 3000).result(kLongReport).seen();
    data.run("mission-x", "20260309-070000").report("pull").result("Quiet hour\n\nNothing came in from the feeds this hour, and the two sources that were down this morning are back.").seen();
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setSelection(HubSelection::mission("mission-x"));
    ReportLayouts layouts;
    HubView view(data.store(), state, People::shared());
    const QImage shot = Render::grab(&view, QSize(1100, 720));
    Render::save(shot, "MissionPane-report");
    auto once = [](const ReportLayouts& layouts) {
        ASSERT_TRUE(layouts.view);
        layouts.view->repaint();
        const int shown = layouts.view->width();
        QList<int> expected{shown};
        if (shown != MarkdownView::kHintWidth) expected.prepend(MarkdownView::kHintWidth);
        // A pass announces itself once or twice: the widths in turn, each once.
        QList<int> widths = layouts.widths;
        widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
        EXPECT_EQ(widths, expected) << "laid out at " << QDebug::toString(layouts.widths).toStdString();
        EXPECT_EQ(layouts.view->height(), int(std::ceil(layouts.view->document()->size().height())));
    };
    once(layouts);

    // The older report, opened by a click on its header.
    ReportLayouts opened;
    auto* older = view.findChild<ReportView*>("20260309-070000");
    ASSERT_TRUE(older);
    QTest::mouseClick(older->findChild<QWidget*>("title")->parentWidget(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(older->isOpen());
    once(opened);
}

// At the hub's least width the open report's quick replies wrap onto more lines:
// every button stands whole inside the card and the run list never scrolls sideways.
TEST(MissionPaneReport, TheQuickRepliesFitTheCardAtTheHubsLeastWidth)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 9), QTime(9, 0), Qt::LocalTime));
    ChatData data;
    data.mission("mission-x", QJsonObject{{"title", "Morning research"}});
    data.run("mission-x", "20260309-080000").report("pull", 0.2, 3000).result(kLongReport).seen();
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setSelection(HubSelection::mission("mission-x"));
    state.setMissionChatOpen(true);
    HubView view(data.store(), state, People::shared());
    Render::grab(&view, QSize(1100, 720));
    const int least = view.minimumWidth();
    const QImage shot = Render::grab(&view, QSize(least, 720));
    Render::save(shot, "MissionPane-report-least");
    auto* report = view.findChild<ReportView*>("20260309-080000");
    ASSERT_TRUE(report);
    ASSERT_TRUE(report->isOpen());
    auto* scroll = view.findChild<QScrollArea*>("runScroll");
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "at " << least;
    EXPECT_LE(report->width(), scroll->viewport()->width());
    const QList<QPushButton*> quick = report->findChildren<QPushButton*>("quick");
    ASSERT_EQ(quick.size(), 3);
    for (QPushButton* button : quick) {
        const QRect at(button->mapTo(report, QPoint()), button->size());
        EXPECT_TRUE(report->rect().contains(at)) << button->text().toStdString() << " at " << QDebug::toString(at).toStdString();
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();  // never squeezed
    }
}
