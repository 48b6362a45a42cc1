#include "setup/view/MirelSetup.h"

#include "agents/AgentStore.h"
#include "app/Features.h"
#include "app/Mirel.h"
#include "platform/Defaults.h"
#include "setup/MirelSetupModel.h"
#include "setup/view/MirelSetupView.h"
#include "telegram/Telegram.h"
#include "ui/SingleWindow.h"

#include <QPointer>
#include <QVBoxLayout>

namespace MirelSetup {
namespace {

QPointer<QWidget>& held()
{
    static QPointer<QWidget> w;
    return w;
}

std::unique_ptr<QObject>& pendingOffer()
{
    static std::unique_ptr<QObject> handle;
    return handle;
}

QWidget* make()
{
    auto* w = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Titled with the name it had when made; a later rename leaves the title.
    w->setWindowTitle(Mirel::name());
    auto* model = new MirelSetupModel(AgentStore::shared(), MirelSetupModel::Bridge::live(), w);
    auto* view = new MirelSetupView(*model, w);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // The window takes the view's size, which follows the steps' contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QObject::connect(view, &MirelSetupView::closeRequested, w, &QWidget::close);
    w->adjustSize();
    SingleWindow::centre(w);
    return w;
}

}  // namespace

void offer(const Later::Schedule& later)
{
    if (!Features::allowed(Feature::telegram)) return;
    if (Telegram::configured()) return;
    if (Defaults::shared().get(offeredKey)) return;
    // The offer counts as made whatever the user then does with the window.
    Defaults::shared().set(offeredKey, true);
    pendingOffer() = later(offerDelayMs, [] { show(); });
}

void show()
{
    if (!held()) held() = make();
    SingleWindow::bringForward(held());
}

QWidget* window() { return held(); }

void resetForTesting()
{
    pendingOffer().reset();
    delete held().data();
    held() = nullptr;
}

}  // namespace MirelSetup
