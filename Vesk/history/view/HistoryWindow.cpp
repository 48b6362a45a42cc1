/*
 * Keeps one top-level window around the shared history model and switches it with toggle(). The
 * window stacks a toolbar, a note bar about the engine and the history view. toggle() looks up the
 * kept window, closes it if it is in front, and otherwise makes it if needed, reloads the model
 * and brings it forward.
 */
#include "history/view/HistoryWindow.h"

#include "agents/EngineStatus.h"
#include "history/HistoryModel.h"
#include "history/HistorySettings.h"
#include "history/view/HistoryView.h"
#include "history/view/SessionsToggle.h"
#include "platform/Defaults.h"
#include "platform/SettingKey.h"
#include "ui/FillButton.h"
#include "ui/NoteBar.h"
#include "ui/SingleWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {


}  // namespace

HistoryModel& HistoryWindow::model() { return HistoryModel::shared(); }

HistoryWindow* HistoryWindow::existing() { return SingleWindow::kept<HistoryWindow>(); }

HistoryWindow::HistoryWindow(HistoryModel& model) : QWidget(nullptr, Qt::Window)
{
    setWindowTitle(QStringLiteral("Claude History"));
    // Closing must not delete the widget, because the kept pointer is used again by the next
    // toggle().
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolbar = new QWidget(this);
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(6, 2, 6, 2);
    m_toggle = new SessionsToggle(model, toolbar);
    m_fill = new FillButton(toolbar);
    row->addWidget(m_toggle);
    row->addStretch(1);
    row->addWidget(m_fill);
    layout->addWidget(toolbar);
    // The sessions and their turns are read by the engine: without it, said above them.
    layout->addWidget(new NoteBar([] { return EngineStatus::missing(); }, this));
    m_view = new HistoryView(model, this);
    layout->addWidget(m_view, 1);
    // The view's own minimum plus the toolbar's height, so the toolbar does not eat into the space
    // the view needs.
    setMinimumSize(m_view->minimumSize() + QSize(0, toolbar->sizeHint().height()));
    resize(1080, 680);
    SingleWindow::centre(this);
}

void HistoryWindow::closeEvent(QCloseEvent* event)
{
    // Closing only hides; the window lives as long as the process.
    event->accept();
}

void HistoryWindow::toggle()
{
    HistoryWindow* window = SingleWindow::kept<HistoryWindow>();
    if (SingleWindow::inFront(window)) {
        window->close();
        return;
    }
    HistoryModel& m = model();
    if (!window) window = SingleWindow::keep(new HistoryWindow(m));
    m.load();
    // Checked before bringForward(), so the columns are set from the saved choice when a hidden or
    // new window opens, while a window that is merely behind others keeps its present columns.
    if (!window->isVisible()) {
        const bool open = Defaults::shared().get(HistorySettings::sessionsOpen);
        // Queued to the event loop instead of run here; with the model as context, the call is
        // dropped if the model is destroyed first.
        QTimer::singleShot(0, &m, [&m, open] {
            m.setColumns(open ? HistoryModel::Columns::all : HistoryModel::Columns::doubleColumn);
        });
    }
    SingleWindow::bringForward(window);
}
