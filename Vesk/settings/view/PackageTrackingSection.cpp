/*
 * Lets the user store or remove a pair of USPS keys, while USPSKeysModel holds the typed text and
 * talks to the engine. Edits and clicks go to the model, and its changed signal runs refresh(),
 * which copies the model's state back into the widgets. Without stored keys the two fields and the
 * Save button show; with them, only the Remove button does. Showing the pane makes the model ask
 * for the stored state again.
 */
#include "settings/view/PackageTrackingSection.h"

#include "app/Palette.h"
#include "ui/FormSection.h"
#include "ui/SecondaryLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The stretch after the button takes up the spare width, which keeps the button at its natural
// size on the leading side.
QWidget* buttonRow(QWidget* parent, QPushButton* button)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(button);
    layout->addStretch(1);
    return row;
}

QLineEdit* field(const QString& name, QLineEdit::EchoMode echo)
{
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(name);
    edit->setAccessibleName(name);
    edit->setEchoMode(echo);
    return edit;
}

}  // namespace

QString PackageTrackingSection::footer()
{
    return QStringLiteral("Free keys from ") + USPSKeysModel::developerSite()
           + QStringLiteral(" (Developer Apps → your app). With them, watch missions track USPS packages through "
                            "USPS's own API instead of its web pages, which block automated reads. USPS shows "
                            "domestic packages only to the shipper's account; international mail and your own "
                            "shipments work.");
}

PackageTrackingSection::PackageTrackingSection(QWidget* parent) : PaneForm(parent)
{
    m_section = addSection(QStringLiteral("Package tracking"));
    m_section->setFooter(footer());

    m_state = new QLabel;
    m_state->setObjectName(QStringLiteral("keysState"));
    m_state->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_section->addRow(FormSection::labelled(QStringLiteral("USPS API keys"), m_state, m_section));

    m_remove = new QPushButton(QStringLiteral("Remove keys"));
    m_remove->setObjectName(QStringLiteral("destructive"));
    m_removeRow = buttonRow(m_section, m_remove);
    m_section->addRow(m_removeRow);
    connect(m_remove, &QPushButton::clicked, &m_model, &USPSKeysModel::remove);

    m_key = field(QStringLiteral("Consumer Key"), QLineEdit::Normal);
    m_keyRow = FormSection::labelled(QStringLiteral("Consumer Key"), m_key, m_section);
    m_section->addRow(m_keyRow);
    m_secret = field(QStringLiteral("Consumer Secret"), QLineEdit::Password);
    m_secretRow = FormSection::labelled(QStringLiteral("Consumer Secret"), m_secret, m_section);
    m_section->addRow(m_secretRow);
    // textEdited fires for the user's typing but not for setText(), so the text that refresh()
    // puts into a field is not sent back to the model as a new edit.
    connect(m_key, &QLineEdit::textEdited, &m_model, &USPSKeysModel::setClientID);
    connect(m_secret, &QLineEdit::textEdited, &m_model, &USPSKeysModel::setSecret);

    m_save = new QPushButton(QStringLiteral("Save to Keyring"));
    m_saveRow = buttonRow(m_section, m_save);
    m_section->addRow(m_saveRow);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Checked again at the click, besides the button's enabled state. Both values must hold
        // more than spaces and tabs: a key of abc with a secret of two spaces starts no save.
        if (m_model.canSave()) m_model.save();
    });

    m_note = new SecondaryLabel({}, m_section, 0.9);
    m_note->setObjectName(QStringLiteral("note"));
    m_section->addRow(m_note);

    connect(&m_model, &USPSKeysModel::changed, this, &PackageTrackingSection::refresh);
    // Fills the rows from the model's starting state, which is nothing saved, so the pane reads
    // Not set until the engine has answered.
    refresh();
}

void PackageTrackingSection::refresh()
{
    const bool saved = m_model.saved();
    m_state->setText(saved ? QStringLiteral("In your keyring") : QStringLiteral("Not set"));
    m_removeRow->setVisible(saved);
    for (QWidget* row : {m_keyRow, m_secretRow, m_saveRow}) row->setVisible(!saved);
    // Set only when they differ, so typing keeps its cursor.
    if (m_key->text() != m_model.clientID()) m_key->setText(m_model.clientID());
    if (m_secret->text() != m_model.secret()) m_secret->setText(m_model.secret());
    m_save->setEnabled(m_model.canSave());
    QPalette red = m_remove->palette();
    // Worked out again on each refresh, because the shade of red depends on the tone of the pane's
    // current palette.
    red.setColor(QPalette::ButtonText, Palette::system(Palette::System::red, Palette::tone(palette())));
    m_remove->setPalette(red);
    m_note->setText(m_model.note());
    // An empty note takes its row away, so no blank line is left under the buttons.
    m_note->setVisible(!m_model.note().isEmpty());
}

void PackageTrackingSection::showEvent(QShowEvent* event)
{
    PaneForm::showEvent(event);
    // The answer arrives later through changed, so the pane first shows what the model already
    // held. If the engine does not start or runs past the 60 seconds of engineLimitMs, no answer
    // comes and that state stays.
    m_model.refresh();
}
