#pragma once
#include "settings/USPSKeysModel.h"
#include "settings/view/PaneForm.h"

class FormSection;
class QLabel;
class QLineEdit;
class QPushButton;

// The Packages pane: hands a pair of USPS developer keys to the engine, shows
// whether a pair is stored and removes it. The typed keys live in the model
// until the engine's answer; the stored ones are never shown.
class PackageTrackingSection : public PaneForm {
    Q_OBJECT
public:
    static QString footer();

    explicit PackageTrackingSection(QWidget* parent = nullptr);

    USPSKeysModel& model() { return m_model; }
    void refresh() override;

    QLabel* state() const { return m_state; }
    QLineEdit* keyField() const { return m_key; }
    QLineEdit* secretField() const { return m_secret; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* removeButton() const { return m_remove; }
    QLabel* note() const { return m_note; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    USPSKeysModel m_model;
    FormSection* m_section;
    QLabel* m_state;
    QWidget* m_removeRow;
    QPushButton* m_remove;
    QWidget* m_keyRow;
    QWidget* m_secretRow;
    QWidget* m_saveRow;
    QLineEdit* m_key;
    QLineEdit* m_secret;
    QPushButton* m_save;
    QLabel* m_note;
};
