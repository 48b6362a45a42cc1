#pragma once
#include "agents/Agent.h"
#include "agents/Person.h"
#include "agents/PersonFormModel.h"
#include "agents/ModelChoices.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class ColorSwatch;
class GrowingTextEdit;
class People;
class PersonAvatar;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class ToggleSwitch;

// Where the user makes an agent person or edits one: name, spoken name, colour,
// voice, model and effort, role and about, what they read, how they work, which
// tools they may use and, for a new person, the missions they join. Nothing is
// written until Done; the form never closes itself, the caller decides.
class PersonForm : public QWidget {
    Q_OBJECT
public:
    // Called with the saved person, or with nothing when Escape is pressed in a
    // form that has no cancel action.
    using Done = std::function<void(const std::optional<Person>& person)>;

    PersonForm(People& people, std::optional<Person> editing, std::function<void()> cancel, Done done,
               QWidget* parent = nullptr);

    // Comma-separated entries, as the form reads its "what they read" fields.
    static QStringList list(const QString& text) { return PersonFormModel::list(text); }

    PersonFormModel& model() { return m_model; }
    const std::optional<Person>& editing() const { return m_editing; }
    QList<Agent> missions() const { return m_missions; }  // those "Put them on" offers
    // The model picker's rows, the first with the empty value (the mission default).
    void setModelChoices(const QList<ModelChoices::Row>& rows);
    QString problem() const;  // the inline message of a failed save; empty when none

    void save();    // Done
    void escape();  // Escape

Q_SIGNALS:
    // The Play button: the speech service says the sample.
    void sampleRequested(const PersonFormModel::Sample& sample);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildIdentity();
    QWidget* buildVoice();
    QWidget* buildBrain();
    QWidget* buildPurpose();
    QWidget* buildReading();
    QWidget* buildWork();
    QWidget* buildTools();
    QWidget* buildAssign();
    QLineEdit* field(QString PersonFormModel::Fields::*member, const QString& placeholder, const QString& name);
    void sync();
    void placeDone();

    People& m_people;
    std::optional<Person> m_editing;
    std::function<void()> m_cancel;
    Done m_done;
    PersonFormModel m_model;
    QList<Agent> m_missions;

    PersonAvatar* m_avatar = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_doneButton = nullptr;
    QToolButton* m_play = nullptr;
    QLabel* m_voiceFooter = nullptr;
    QComboBox* m_voice = nullptr;
    QComboBox* m_modelPicker = nullptr;
    QComboBox* m_effort = nullptr;
    GrowingTextEdit* m_about = nullptr;
    GrowingTextEdit* m_instructions = nullptr;
    QList<ModelChoices::Row> m_modelRows;
    QHash<QString, QLineEdit*> m_fields;
    QList<ColorSwatch*> m_swatches;
    QHash<QString, ToggleSwitch*> m_groups;
    QHash<QString, ToggleSwitch*> m_assign;
};
