#pragma once
#include "settings/view/PaneForm.h"

#include <QList>

class FormSection;
class QButtonGroup;
class QPushButton;
class QRadioButton;

// Picture labels, capture mode, the hold-keys trigger, the question box and
// where a capture or a lens button sends its result.
class ScreenshotsPane : public PaneForm {
    Q_OBJECT
public:
    explicit ScreenshotsPane(QWidget* parent = nullptr);
    void refresh() override;

    QComboBox* linesPicker() const { return m_lines.box; }
    QComboBox* keysPicker() const { return m_keys.box; }

private:
    Toggle m_number{};
    Picker m_lines{};
    Picker m_mode{};
    Toggle m_ask{};
    Toggle m_askVoice{};
    Toggle m_start{};
    Picker m_keys{};
    Picker m_finish{};
    QPushButton* m_allowCapture;
    FormSection* m_send;
    QButtonGroup* m_targets;
    QList<QRadioButton*> m_targetButtons;
};
