/*
 * Keeps one top-level window around one model and puts both behind a single toggle. The toggle
 * closes the window when it is in front; otherwise it builds the window if there is none yet, has
 * the model load its document and read the menus, and then brings the window forward. The model is
 * built on first use and held apart from the window, so the view can keep a reference to it.
 */
#include "prompts/view/CommandsWindow.h"

#include "base/Owner.h"
#include "prompts/CommandsContent.h"
#include "prompts/CommandsModel.h"
#include "prompts/view/CommandsView.h"
#include "ui/SingleWindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace {


// The window's model, held with the process's other long-lived objects.
struct WindowModel {
    CommandsModel model;
};

}  // namespace

CommandsModel& CommandsWindow::model()
{
    return Owner::current().get<WindowModel>([] { return new WindowModel; }).model;
}

CommandsWindow* CommandsWindow::existing() { return SingleWindow::kept<CommandsWindow>(); }

CommandsWindow::CommandsWindow(CommandsModel& model)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMaximizeButtonHint)
{
    setWindowTitle(CommandsContent::windowTitle);
    // Must stay off, because the next toggle uses the kept window again after a close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new CommandsView(model, this);
    layout->addWidget(m_view);
    setMinimumSize(CommandsView::kMinimum);
    resize(720, 640);
    SingleWindow::centre(this);
}

void CommandsWindow::closeEvent(QCloseEvent* event)
{
    // Closing only hides; the window lives as long as the process.
    event->accept();
}

void CommandsWindow::toggle()
{
    CommandsWindow* window = SingleWindow::kept<CommandsWindow>();
    if (SingleWindow::inFront(window)) {
        window->close();
        return;
    }
    CommandsModel& m = model();
    if (!window) window = SingleWindow::keep(new CommandsWindow(m));
    m.loadDoc();
    m.readMenus();
    SingleWindow::bringForward(window);
}
