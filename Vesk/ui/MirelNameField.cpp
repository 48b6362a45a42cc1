/*
 * Builds the row and sends Return, a change under the stored key and every showing of the row
 * through one refresh, which reads the name back from the store.
 */
#include "ui/MirelNameField.h"

#include "app/Mirel.h"
#include "platform/Defaults.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

MirelNameField::MirelNameField(QWidget* parent) : QWidget(parent)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(10);
    auto* name = new QLabel(QStringLiteral("Name"), this);
    name->setMinimumWidth(150);
    line->addWidget(name);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Mirel"));
    m_field->setAccessibleName(QStringLiteral("Name"));
    m_field->setFixedWidth(fieldWidth);
    m_field->setToolTip(
        QStringLiteral("What your assistant is called here, in Telegram and on calls. Press Return to save"));
    line->addWidget(m_field);
    line->addStretch(1);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        Mirel::rename(m_field->text());
        follow();  // an empty or unchanged name is ignored: the field shows what is stored
    });
    Defaults::shared().watch(Mirel::nameKey, this, [this](const QString&) { follow(); });
    follow();
}

void MirelNameField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Text typed but not saved with Return is dropped here, when the row is shown again.
    follow();
}

void MirelNameField::follow()
{
    const QString name = Mirel::name();
    // Setting the text moves the cursor to the end and clears the selection and undo history, so
    // an equal text is left alone.
    if (m_field->text() != name) m_field->setText(name);
}
