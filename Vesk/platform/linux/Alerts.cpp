#include "platform/Alerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

class DialogAlerts final : public Alerts {
public:
    int show(const Alert& alert) override
    {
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
};

}  // namespace

std::unique_ptr<Alerts> Alerts::makeNative()
{
    return std::make_unique<DialogAlerts>();
}
