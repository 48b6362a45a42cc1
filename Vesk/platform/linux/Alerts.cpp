#include "platform/Alerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace Alerts {
namespace {
std::function<int(const Alert&)>& handler()
{
    static std::function<int(const Alert&)> h;
    return h;
}
}  // namespace

int show(const Alert& alert)
{
    if (handler()) return handler()(alert);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
    QMessageBox box;
    box.setText(alert.message);
    box.setInformativeText(alert.informative);
    QList<QAbstractButton*> buttons;
    for (const QString& title : alert.buttons) buttons << box.addButton(title, QMessageBox::AcceptRole);
    if (buttons.isEmpty()) buttons << box.addButton(QMessageBox::Ok);
    box.activateWindow();
    box.raise();
    box.exec();
    const int index = buttons.indexOf(box.clickedButton());
    return index < 0 ? 0 : index;
}

void setHandler(std::function<int(const Alert&)> h)
{
    handler() = std::move(h);
}

}  // namespace Alerts
