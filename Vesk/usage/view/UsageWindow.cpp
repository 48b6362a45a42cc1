#include "usage/view/UsageWindow.h"

#include "app/AppName.h"
#include "usage/UsageModel.h"
#include "usage/view/UsageView.h"
#include "ui/FirstFrame.h"
#include "ui/SingleWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

UsageModel& UsageWindow::model() { return UsageModel::shared(); }

UsageWindow* UsageWindow::existing() { return SingleWindow::kept<UsageWindow>(); }

UsageWindow::UsageWindow(UsageModel& model)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMaximizeButtonHint)
{
    setWindowTitle(AppName::shown() + QStringLiteral(" Usage"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new UsageView(model, nullptr, this);
    layout->addWidget(m_view);
    setMinimumSize(m_view->minimumSize());
    resize(620, 680);
    SingleWindow::centre(this);
}

void UsageWindow::closeEvent(QCloseEvent* event)
{
    // Closing only hides; the window lives as long as the process.
    event->accept();
}

void UsageWindow::toggle()
{
    UsageWindow* window = SingleWindow::kept<UsageWindow>();
    if (SingleWindow::inFront(window)) {
        window->close();
        return;
    }
    UsageModel& m = model();
    if (!window) window = SingleWindow::keep(new UsageWindow(m));
    m.setVisible([] {
        const QPointer<UsageWindow> w = SingleWindow::kept<UsageWindow>();
        return w && w->isVisible();
    });
    // The check is under way from the first frame, which shows the last report kept;
    // the engine's runs (a fork of this process each, and the first of them the group
    // watcher's start) wait until that frame is on the screen.
    m.beginCheck();
    m.startTicking();
    SingleWindow::bringForward(window);
    FirstFrame::after(window, [model = QPointer<UsageModel>(&m)] {
        if (model) model->checkLimits();
    });
}
