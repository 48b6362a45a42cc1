#include "platform/Alerts.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>
#include <utility>

namespace {

// "Cancel" is the button Esc answers; the others are answers of their own.
QMessageBox::ButtonRole roleOf(const QString& title)
{
    return title == QLatin1String("Cancel") ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
}

// Esc and the window's close answer "Cancel", or "Later" where that is how the alert
// is put off (the needs alert): a box with neither refuses both.
void setEscape(QMessageBox& box, const QStringList& titles, const QList<QAbstractButton*>& buttons)
{
    for (const QString& title : {QStringLiteral("Cancel"), QStringLiteral("Later")})
        if (const qsizetype at = titles.indexOf(title); at >= 0 && at < buttons.size()) {
            box.setEscapeButton(buttons.at(at));
            return;
        }
}

// A question's dialog: its message in bold above whatever the caller adds.
QVBoxLayout* beginQuestion(QDialog& dialog, const QString& text)
{
    dialog.setModal(true);
    auto* layout = new QVBoxLayout(&dialog);
    auto* message = new QLabel(text, &dialog);
    message->setWordWrap(true);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    return layout;
}

// The buttons in order at the trailing end, the first the default; runs the dialog
// and answers the index of the button pressed (`none` when it was closed otherwise).
int endQuestion(QDialog& dialog, QVBoxLayout* layout, const QStringList& buttons, int none)
{
    int chosen = none;
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    layout->addLayout(row);
    for (int i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(buttons.at(i), &dialog);
        button->setDefault(i == 0);
        button->setAutoDefault(i == 0);
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &chosen, i] {
            chosen = i;
            dialog.accept();
        });
        row->addWidget(button);
    }
    dialog.activateWindow();
    dialog.raise();
    dialog.exec();
    return chosen;
}

// The program's window that `over` belongs to, for an alert to stand over it.
QWidget* windowOf(const QWindow* over)
{
    if (!over) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == over) return w;
    return nullptr;
}

// Centres the box over the window it is about, by that window's frame as the window
// manager placed it, before it shows: left to itself the box was seen at the screen's
// corner while another of the program's windows was open.
void placeOver(QMessageBox& box, const QWindow* over)
{
    if (!over) return;
    box.ensurePolished();
    box.adjustSize();
    box.move(over->frameGeometry().center() - QPoint(box.width() / 2, box.height() / 2));
}

class DialogAlerts final : public Alerts {
public:
    int show(const Alert& alert) override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
        // Over the window it is about, not wherever the active window or none would put it.
        QMessageBox box(windowOf(alert.over));
        box.setText(alert.message);
        box.setInformativeText(alert.informative);
        QList<QAbstractButton*> buttons;
        for (const QString& title : alert.buttons) buttons << box.addButton(title, roleOf(title));
        if (buttons.isEmpty()) buttons << box.addButton(QMessageBox::Ok);
        setEscape(box, alert.buttons, buttons);
        placeOver(box, alert.over);
        box.activateWindow();
        box.raise();
        box.exec();
        const int index = buttons.indexOf(box.clickedButton());
        return index < 0 ? 0 : index;
    }

    void post(const Alert& alert, std::function<void(int)> answered) override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            answered(-1);
            return;
        }
        auto* box = new QMessageBox(windowOf(alert.over));
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setText(alert.message);
        box->setInformativeText(alert.informative);
        QList<QAbstractButton*> buttons;
        for (const QString& title : alert.buttons) buttons << box->addButton(title, roleOf(title));
        if (buttons.isEmpty()) buttons << box->addButton(QMessageBox::Ok);
        setEscape(*box, alert.buttons, buttons);
        placeOver(*box, alert.over);
        auto done = std::make_shared<bool>(false);
        QObject::connect(box, &QMessageBox::buttonClicked, box, [buttons, answered, done](QAbstractButton* button) {
            if (std::exchange(*done, true)) return;
            answered(int(buttons.indexOf(button)));
        });
        QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
        QObject::connect(box, &QObject::destroyed, [answered, done] {
            if (!std::exchange(*done, true)) answered(-1);
        });
        box->show();
        box->raise();
        box->activateWindow();
    }

    TextAnswer ask(const TextQuestion& question) override
    {
        TextAnswer answer;
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return answer;
        QDialog dialog;
        QVBoxLayout* layout = beginQuestion(dialog, question.message);
        auto* field = new QLineEdit(question.text, &dialog);
        field->setFixedSize(question.fieldWidth, question.fieldHeight);
        layout->addWidget(field);
        field->setFocus();
        field->selectAll();
        answer.button = endQuestion(dialog, layout, question.buttons, answer.button);
        answer.text = field->text();
        return answer;
    }

    TextPairAnswer askPair(const TextPairQuestion& question) override
    {
        TextPairAnswer answer;
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return answer;
        QDialog dialog;
        QVBoxLayout* layout = beginQuestion(dialog, question.message);
        auto* fields = new QVBoxLayout;
        fields->setSpacing(8);
        layout->addLayout(fields);
        auto* first = new QLineEdit(question.first, &dialog);
        first->setPlaceholderText(question.firstPlaceholder);
        auto* second = new QLineEdit(question.second, &dialog);
        second->setPlaceholderText(question.secondPlaceholder);
        for (QLineEdit* field : {first, second}) {
            field->setFixedSize(question.fieldWidth, question.fieldHeight);
            fields->addWidget(field);
        }
        first->setFocus();
        answer.button = endQuestion(dialog, layout, question.buttons, answer.button);
        answer.first = first->text();
        answer.second = second->text();
        return answer;
    }
};

}  // namespace

std::unique_ptr<Alerts> Alerts::makeNative()
{
    return std::make_unique<DialogAlerts>();
}
