#include "setup/view/Welcome.h"

#include "app/Access.h"
#include "app/Flavor.h"
#include "app/Permissions.h"
#include "base/Log.h"
#include "platform/AppInfo.h"
#include "platform/Defaults.h"
#include "setup/WelcomeModel.h"
#include "setup/view/MirelSetup.h"
#include "setup/view/SetupChecklist.h"
#include "setup/view/WelcomeView.h"
#include "ui/SingleWindow.h"

#include <QPointer>
#include <QVBoxLayout>

namespace Welcome {
namespace {

QPointer<QWidget>& held()
{
    static QPointer<QWidget> w;
    return w;
}

QString onOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

QWidget* make()
{
    auto* w = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    w->setWindowTitle(QStringLiteral("Welcome"));
    // The model lives as long as the window; opening again shows the same.
    auto* model = new WelcomeModel(Permissions::shared(), SetupModel::Sources::live());
    auto* view = new WelcomeView(*model, w);
    model->setParent(view);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QObject::connect(view, &WelcomeView::finished, w, [](bool done) { finish(done); });
    w->adjustSize();
    SingleWindow::centre(w);
    return w;
}

}  // namespace

std::optional<QString> buildVersion()
{
    return AppInfo::text(QStringLiteral("CFBundleVersion"));
}

namespace {

void decide()
{
    Permissions& permissions = Permissions::shared();
    Log::line(QStringLiteral("permissions: ") + Access::label() + QLatin1Char(' ') + onOff(permissions.accessibility())
              + QStringLiteral(", screen recording ") + onOff(permissions.screen()));
    const bool sameBuild = Defaults::shared().stored(laterKey) == buildVersion();
    if ((permissions.accessibility() && permissions.screen()) || sameBuild) {
        MirelSetup::offer();
        return;
    }
    // The persona setup is offered when the user leaves the window.
    open();
}

}  // namespace

void offer(const Later::Schedule& later)
{
    if (Flavor::current() == Flavor::ostrilla) {
        SetupChecklist::offer();
        return;
    }
    // The desktop answers later than it is asked: deciding on the answer before
    // would open the window on a desktop whose accessibility is on.
    Permissions::shared().whenAnswered(decide, later);
}

void open()
{
    if (!held()) held() = make();
    SingleWindow::bringForward(held());
}

void finish(bool done)
{
    if (!done) {
        if (const auto version = buildVersion()) Defaults::shared().set(laterKey, *version);
        else Defaults::shared().remove(laterKey);
    }
    if (held()) held()->close();
    MirelSetup::offer();
}

QWidget* window() { return held(); }

void resetForTesting()
{
    delete held().data();
    held() = nullptr;
}

}  // namespace Welcome
