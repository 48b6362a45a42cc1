/*
 * Keeps one setup window for the whole process and decides when it or the persona setup appears.
 * show() makes the window on first use and raises it; offer() checks first and opens it only if
 * something is not ready. The held pointer is the only shared state.
 */
#include "setup/view/SetupChecklist.h"

#include "setup/SetupModel.h"
#include "setup/view/MirelSetup.h"
#include "setup/view/SetupChecklistView.h"
#include "ui/SingleWindow.h"
#include "voice/KokoroInstaller.h"

#include <QPointer>
#include <QVBoxLayout>

namespace SetupChecklist {
namespace {

// A QPointer turns null when its widget is destroyed, so show() then makes a new window instead of
// using a dangling pointer.
QPointer<QWidget>& held()
{
    static QPointer<QWidget> w;
    return w;
}

QWidget* make()
{
    auto* w = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    w->setWindowTitle(QStringLiteral("Setup"));
    auto* view = new SetupChecklistView(SetupModel::shared(), KokoroInstaller::shared(), w);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // Fixed at the view's size, which follows its rows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Only the view's own button comes through here; closing from the title bar offers nothing
    // further. close() merely hides the window, as WA_DeleteOnClose is not set.
    QObject::connect(view, &SetupChecklistView::closeRequested, w, [w] {
        w->close();
        if (SetupModel::shared().ready()) MirelSetup::offer();
    });
    w->adjustSize();
    SingleWindow::centre(w);
    return w;
}

}  // namespace

void show()
{
    if (!held()) held() = make();
    SingleWindow::bringForward(held());
}

void offer()
{
    SetupModel& model = SetupModel::shared();
    model.refresh();
    model.checkSignIn([] {
        if (SetupModel::shared().ready()) MirelSetup::offer();
        else show();
    });
}

QWidget* window() { return held(); }

void resetForTesting()
{
    delete held().data();
    held() = nullptr;
}

}  // namespace SetupChecklist
