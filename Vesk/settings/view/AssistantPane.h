#pragma once
#include "settings/DataPanes.h"
#include "settings/view/PaneForm.h"

class FormSection;
class MirelNameField;
class QLabel;
class QPushButton;

// The Assistant pane: the assistant's name, its Telegram bot, the phone
// pairing and the relay address, with the bridge's switches.
class AssistantPane : public PaneForm {
    Q_OBJECT
public:
    explicit AssistantPane(QWidget* parent = nullptr);
    void refresh() override;

    // For tests and the render mode.
    const DataPanes::Assistant& shown() const { return m_shown; }
    FormSection* section() const { return m_section; }

private:
    QWidget* valueRow(const QString& label, QLabel** value);

    DataPanes::Assistant m_shown;
    bool m_filled = false;
    FormSection* m_section;
    MirelNameField* m_name;
    Toggle m_enabled;
    QWidget* m_setUpRow;
    QLabel* m_status;
    QWidget* m_botRow;
    QLabel* m_bot;
    QWidget* m_ownerRow;
    QLabel* m_owner;
    QWidget* m_forgetRow;
    QPushButton* m_forget;
    QPushButton* m_newConversation;
    Toggle m_keepAwake;
    Toggle m_drafts;
    QLabel* m_account;
    QPushButton* m_setUpAgain;
    QPushButton* m_disconnect;
    QWidget* m_configuredRow;
    Toggle m_briefs;
    Toggle m_digests;
};
