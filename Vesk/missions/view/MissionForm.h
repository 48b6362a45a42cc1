#pragma once
#include "missions/view/ScheduleFields.h"

#include <QHash>
#include <QWidget>

class CustomRepeat;
class DraftRoster;
class MissionHost;
class FormSection;
class GrowingTextEdit;
class MissionFormModel;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;
class TemplateGallery;
class ThinkingDots;

// The page on which a mission is created or changed. Every control edits the
// model's draft; the page redraws from it and from the store's plugin and team
// lists, setting only what differs, so nothing typed is lost on a refresh.
class MissionForm : public QWidget {
    Q_OBJECT
public:
    // `host`: the window whose agent editor the roster asks for; without one the roster's tiles open nothing.
    explicit MissionForm(MissionFormModel& model, QWidget* parent = nullptr, MissionHost* host = nullptr);

    MissionFormModel& model() const { return m_model; }
    DraftRoster* roster() const { return m_roster; }
    void save();  // Create or Save, when the draft allows it

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildGoal();
    QWidget* buildMission();
    QWidget* buildGroup();
    QWidget* buildSchedule();
    QWidget* row(const QString& label, QWidget* control, const QString& name, QLabel** labelOut = nullptr);
    QLineEdit* line(const QString& placeholder, const QString& name);
    void restyle();
    void sync();
    void syncBlanks();
    void syncStore();

    MissionFormModel& m_model;
    bool m_syncing = false;
    bool m_groupOpened = false;  // opened by hand

    FormSection* m_goalSection = nullptr;
    GrowingTextEdit* m_goal = nullptr;
    QPushButton* m_draftButton = nullptr;
    ThinkingDots* m_dots = nullptr;
    QLabel* m_draftError = nullptr;
    FormSection* m_gallerySection = nullptr;
    TemplateGallery* m_gallery = nullptr;

    FormSection* m_blanksSection = nullptr;
    QVBoxLayout* m_blankRows = nullptr;
    QStringList m_blankKeys;

    FormSection* m_missionSection = nullptr;
    QLineEdit* m_title = nullptr;
    QComboBox* m_kind = nullptr;
    QLabel* m_briefLabel = nullptr;
    GrowingTextEdit* m_brief = nullptr;
    QToolButton* m_groupToggle = nullptr;
    QWidget* m_group = nullptr;
    QWidget* m_teamRow = nullptr;
    QLineEdit* m_circle = nullptr;
    QToolButton* m_teams = nullptr;
    QMenu* m_teamMenu = nullptr;
    QWidget* m_objectiveRow = nullptr;
    QLineEdit* m_objective = nullptr;
    QLineEdit* m_role = nullptr;
    QWidget* m_skillsRow = nullptr;
    QToolButton* m_skills = nullptr;
    QMenu* m_skillsMenu = nullptr;
    QLabel* m_noPlugins = nullptr;
    QWidget* m_untilRow = nullptr;
    QLineEdit* m_until = nullptr;

    DraftRoster* m_roster = nullptr;

    QLabel* m_startLabel = nullptr;
    ScheduleFields::Fields m_fields{};
    QWidget* m_repeatRow = nullptr;
    QWidget* m_atRow = nullptr;
    QWidget* m_onRow = nullptr;
    QWidget* m_endsRow = nullptr;

    QPushButton* m_cancel = nullptr;
    QPushButton* m_create = nullptr;
};
