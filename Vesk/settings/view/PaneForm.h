#pragma once
#include <QVariant>
#include <QWidget>
#include <functional>
#include <utility>

class FormSection;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Segments;
class ToggleSwitch;

// One pane of the settings window: form sections stacked from the top. Built
// once; `refresh()` reads the settings and models again and sets the controls
// in place, without rebuilding them, so focus and open pickers survive.
class PaneForm : public QWidget {
    Q_OBJECT
public:
    explicit PaneForm(QWidget* parent = nullptr);
    virtual void refresh() {}

    // A row of a label and a switch at its end; `write` gets the user's flips.
    struct Toggle {
        QWidget* row;
        QLabel* label;
        ToggleSwitch* toggle;
    };
    // A row of a label and a pop-up; `write` gets the picked entry's value.
    struct Picker {
        QWidget* row;
        QLabel* label;
        QComboBox* box;
    };
    using Choices = QList<std::pair<QVariant, QString>>;

protected:
    FormSection* addSection(const QString& header);
    Toggle addToggle(FormSection* section, const QString& text, std::function<void(bool)> write);
    Picker addPicker(FormSection* section, const QString& text, std::function<void(const QVariant&)> write);
    QPushButton* addButton(FormSection* section, const QString& text, std::function<void()> press);
    QLabel* addCaption(FormSection* section, const QString& text = {});
    // A row of a label and a segmented picker.
    Segments* addSegments(FormSection* section, const QString& text, const QList<std::pair<QString, QString>>& values,
                          std::function<void(const QString&)> write);
    // Sets a control to a value without calling its writer.
    static void set(ToggleSwitch* toggle, bool on);
    // Puts the entries in (only when they changed) and picks `current`; no entry
    // is picked when none has it.
    static void set(QComboBox* box, const Choices& choices, const QVariant& current);

    QVBoxLayout* m_column;
};
