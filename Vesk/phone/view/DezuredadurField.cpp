/*
 * Builds the relay address row of the settings and ties it to two places: the text lives in
 * Defaults under urlKey, the connection in the Broker. Typing writes only the setting, Return
 * restarts the broker, and the broker's statusChanged signal drives the label.
 */
#include "phone/view/DezuredadurField.h"

#include "phone/Broker.h"
#include "platform/Defaults.h"
#include "ui/FormSection.h"
#include "ui/SecondaryLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>

namespace {
const QString urlKey = QStringLiteral("dezuredadur.url");
const QString help = QStringLiteral(
    "Lets Olvek reach this computer without Tailscale: both connect out to Dezuredadur, which passes sealed messages it "
    "can't open. Press Return to connect");
}  // namespace

DezuredadurField::DezuredadurField(Broker& broker, QWidget* parent) : QWidget(parent)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("https://…  (off when empty)"));
    m_field->setFixedWidth(220);
    m_field->setAccessibleName(QStringLiteral("Dezuredadur"));
    // Writes nothing back to Defaults: the connection below listens to textEdited, which setText()
    // does not emit.
    m_field->setText(Defaults::shared().text(urlKey).value_or(QString()));
    m_status = new SecondaryLabel(broker.status(), this, 0.85);
    m_status->setAccessibleName(QStringLiteral("Dezuredadur status"));
    line->addWidget(m_field, 0, Qt::AlignVCenter);
    line->addWidget(m_status, 1, Qt::AlignVCenter);

    // Typing changes the setting at once; the link follows on Return.
    connect(m_field, &QLineEdit::textEdited, this, [](const QString& text) { Defaults::shared().setText(urlKey, text); });
    // The broker is the context object, so the connection ends with it and the captured reference
    // is not used afterwards.
    connect(m_field, &QLineEdit::returnPressed, &broker, [&broker] { broker.restart(); });
    connect(&broker, &Broker::statusChanged, m_status, [label = m_status](const QString& status) { label->setText(status); });
}

QWidget* DezuredadurField::row(Broker& broker, QWidget* parent)
{
    QWidget* row = FormSection::labelled(QStringLiteral("Dezuredadur"), new DezuredadurField(broker), parent);
    row->setToolTip(help);
    return row;
}
