#include "platform/Alerts.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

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

    TextAnswer ask(const TextQuestion& question) override
    {
        TextAnswer answer;
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return answer;
        QDialog dialog;
        dialog.setModal(true);
        auto* layout = new QVBoxLayout(&dialog);
        auto* message = new QLabel(question.message, &dialog);
        message->setWordWrap(true);
        QFont bold = message->font();
        bold.setBold(true);
        message->setFont(bold);
        layout->addWidget(message);
        auto* field = new QLineEdit(question.text, &dialog);
        field->setFixedSize(question.fieldWidth, question.fieldHeight);
        layout->addWidget(field);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        layout->addLayout(row);
        for (int i = 0; i < question.buttons.size(); ++i) {
            auto* button = new QPushButton(question.buttons.at(i), &dialog);
            button->setDefault(i == 0);
            button->setAutoDefault(i == 0);
            QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &answer, i] {
                answer.button = i;
                dialog.accept();
            });
            row->addWidget(button);
        }
        field->setFocus();
        field->selectAll();
        dialog.activateWindow();
        dialog.raise();
        dialog.exec();
        answer.text = field->text();
        return answer;
    }

    TextPairAnswer askPair(const TextPairQuestion& question) override
    {
        TextPairAnswer answer;
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return answer;
        QDialog dialog;
        dialog.setModal(true);
        auto* layout = new QVBoxLayout(&dialog);
        auto* message = new QLabel(question.message, &dialog);
        message->setWordWrap(true);
        QFont bold = message->font();
        bold.setBold(true);
        message->setFont(bold);
        layout->addWidget(message);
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
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        layout->addLayout(row);
        for (int i = 0; i < question.buttons.size(); ++i) {
            auto* button = new QPushButton(question.buttons.at(i), &dialog);
            button->setDefault(i == 0);
            button->setAutoDefault(i == 0);
            QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &answer, i] {
                answer.button = i;
                dialog.accept();
            });
            row->addWidget(button);
        }
        first->setFocus();
        dialog.activateWindow();
        dialog.raise();
        dialog.exec();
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
