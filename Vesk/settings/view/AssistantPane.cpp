/*
 * Builds the form for the Telegram assistant once, in the constructor, and from then on keeps it
 * in step with a snapshot. Rows for both the configured and the unconfigured state are made up
 * front, and refresh() shows or hides them. Clicks go straight to Telegram, Navigation,
 * SettingsView or Defaults and never write to the snapshot; refresh() reads DataPanes::assistant()
 * and returns early when it equals the one already on screen.
 */
#include "settings/view/AssistantPane.h"

#include "app/Navigation.h"
#include "platform/Defaults.h"
#include "settings/view/SettingsPanes.h"
#include "settings/view/SettingsView.h"
#include "telegram/Telegram.h"
#include "ui/FormSection.h"
#include "ui/MirelNameField.h"
#include "ui/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Returns its argument so that it can wrap the call that builds the row. In Qt an explicitly
// hidden child stays hidden when its parent is shown, so the row waits until refresh() turns it
// on.
QWidget* hidden(QWidget* row)
{
    row->setVisible(false);
    return row;
}

// Sets a widget's visibility and enabled state only when they differ, so an
// unchanged refresh moves nothing.
void showRow(QWidget* widget, bool on)
{
    // isVisibleTo() tells whether the widget would show if its parent did, so the test also works
    // while the pane is off screen, as during the constructor's refresh(). With isVisible() a row
    // due to be hidden would already read as hidden then, the call would be skipped, and the row
    // would appear with the pane.
    if (widget->isVisibleTo(widget->parentWidget()) != on) widget->setVisible(on);
}

void setText(QLabel* label, const QString& text)
{
    if (label->text() != text) label->setText(text);
}

}  // namespace

// Hands back two things: the new label through value, for refresh() to fill, and the whole row as
// the result, for callers that hide it. The status and account rows are not hidden, so their
// callers drop the result.
QWidget* AssistantPane::valueRow(const QString& label, QLabel** value)
{
    *value = new QLabel;
    (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    (*value)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    (*value)->setAccessibleName(label);
    QWidget* row = FormSection::labelled(label, *value, m_section);
    m_section->addRow(row);
    return row;
}

AssistantPane::AssistantPane(QWidget* parent) : PaneForm(parent)
{
    m_section = addSection(QStringLiteral("Assistant on Telegram"));

    m_name = new MirelNameField;
    m_section->addRow(m_name);

    // The refresh() reads the snapshot again right after the switch, so whatever setEnabled()
    // changed in it reaches the other rows too.
    m_enabled = addToggle(m_section, QStringLiteral("Assistant on Telegram"), [this](bool on) {
        Telegram::setEnabled(on);
        refresh();
    });
    QPushButton* setUp = addButton(m_section, QStringLiteral("Set up your assistant on your phone…"),
                                   [] { Navigation::shared().openMirelSetup(); });
    // Visibility is set on the row around the button, not on the button, so this relies on
    // addButton() giving each button a row widget of its own.
    m_setUpRow = setUp->parentWidget();

    valueRow(QStringLiteral("Status"), &m_status);
    m_botRow = hidden(valueRow(QStringLiteral("Bot"), &m_bot));
    m_ownerRow = hidden(valueRow(QStringLiteral("Talks to"), &m_owner));
    // Made without text because the wording comes from the snapshot's forget field; refresh() sets
    // it.
    m_forget = addButton(m_section, QString(), [] { Telegram::forgetOwner(); });
    m_forgetRow = hidden(m_forget->parentWidget());

    m_newConversation = addButton(m_section, QStringLiteral("New conversation"), [] { Telegram::newConversation(); });
    m_keepAwake = addToggle(m_section, QStringLiteral("Keep this computer awake while the assistant is on"),
                            [](bool on) { Defaults::shared().set(Telegram::keepAwakeKey, on); });
    m_drafts = addToggle(m_section, QStringLiteral("Draft replies in chats you connect to the bot"),
                         [](bool on) { Defaults::shared().set(Telegram::draftsKey, on); });
    valueRow(QStringLiteral("Your account"), &m_account);

    m_setUpAgain = addButton(m_section, QStringLiteral("Set up again (name, look, bot, goal)…"),
                             [] { Navigation::shared().openMirelSetup(); });
    m_configuredRow = hidden(m_setUpAgain->parentWidget());
    m_disconnect = new QPushButton(QStringLiteral("Disconnect this bot…"), m_configuredRow);
    m_disconnect->setToolTip(QStringLiteral("Forget the bot's token and owner and stop answering it. The bot stays in "
                                            "Telegram; set up the same or a new one any time"));
    // The cast is unchecked: it holds only as long as addButton() lays its rows out with a
    // QHBoxLayout. Index 1 places the second button right after the first item in that row, so
    // both are shown and hidden together.
    auto* line = static_cast<QHBoxLayout*>(m_configuredRow->layout());
    line->insertWidget(1, m_disconnect);
    connect(m_disconnect, &QPushButton::clicked, this, [this] {
        // Whatever came of the confirmation, the snapshot is read again; if nothing changed,
        // refresh() stops at its comparison.
        SettingsView::confirmDisconnect();
        refresh();
    });

    addButton(m_section, QStringLiteral("Pair your iPhone (Olvek)…"), [] { Navigation::shared().openPairing(); });
    // The relay address field comes with the relay; its place is kept here.
    if (const SettingsPanes::Factory relay = SettingsPanes::row(SettingsPanes::relayRow)) m_section->addRow(relay(nullptr));

    m_briefs = addToggle(m_section, QStringLiteral("A brief on the phone when scheduled runs finish"),
                         [](bool on) { Defaults::shared().set(Telegram::briefsKey, on); });
    m_digests = addToggle(m_section, QStringLiteral("Every report too, in full"),
                          [](bool on) { Defaults::shared().set(Telegram::digestsKey, on); });

    // Plain text: the footer is made from the assistant's name.
    m_section->footer()->setTextFormat(Qt::PlainText);
    // Has to come last, since refresh() uses the widgets made above.
    refresh();
}

void AssistantPane::refresh()
{
    const DataPanes::Assistant a = DataPanes::assistant();
    // m_filled makes the first call go through even if the snapshot equals a default-made m_shown.
    // Without it such a first snapshot would count as already shown, and the labels would stay
    // blank.
    if (m_filled && a == m_shown) return;
    m_filled = true;
    m_shown = a;

    showRow(m_enabled.row, a.configured);
    showRow(m_setUpRow, !a.configured);
    set(m_enabled.toggle, a.enabled);
    setText(m_status, a.status);
    // The bot and the owner are optional. When one is absent its row is hidden and its label
    // emptied, so an old name does not linger there.
    showRow(m_botRow, bool(a.bot));
    setText(m_bot, a.bot.value_or(QString()));
    showRow(m_ownerRow, bool(a.owner));
    showRow(m_forgetRow, bool(a.owner));
    setText(m_owner, a.owner.value_or(QString()));
    if (m_forget->text() != a.forget) m_forget->setText(a.forget);
    m_newConversation->setEnabled(a.needsOnUsable());
    set(m_keepAwake.toggle, a.keepAwake);
    set(m_drafts.toggle, a.drafts);
    setText(m_account, a.account);
    showRow(m_configuredRow, a.configured);
    set(m_briefs.toggle, a.briefs);
    set(m_digests.toggle, a.digests);
    // The loop copies the Toggle structs, but they hold pointers, so the calls reach the real
    // widgets. The label is disabled along with its switch so that the whole row looks
    // unavailable.
    for (const Toggle& t : {m_briefs, m_digests}) {
        t.toggle->setEnabled(a.needsOnUsable());
        t.label->setEnabled(a.needsOnUsable());
    }
    m_section->setFooter(a.footer);
}
