#pragma once
#include <QScrollArea>

class ActivityModel;
class ActivitySection;
class IconLabel;
class LimitsSection;
class QLabel;
class QProgressBar;
class TokenSection;
class UsageModel;

// The Usage window's page: plan limits, tokens and activity in one scrolling
// column, built once and updated in place whenever a model publishes.
class UsageView : public QScrollArea {
    Q_OBJECT
public:
    // `activity` null: the page makes its own, kept as long as it lives.
    explicit UsageView(UsageModel& model, ActivityModel* activity = nullptr, QWidget* parent = nullptr);

    UsageModel& model() const { return m_model; }
    ActivityModel& activity() const { return *m_activity; }
    IconLabel* updating() const { return m_updating; }
    LimitsSection* limits() const { return m_limits; }
    TokenSection* tokens() const { return m_tokens; }
    ActivitySection* activitySection() const { return m_activitySection; }
    QWidget* sections() const { return m_sections; }
    QLabel* errorText() const { return m_error; }
    QWidget* progress() const { return m_progress; }

    // Draws the model as it is now.
    void refresh();

private:
    UsageModel& m_model;
    ActivityModel* m_activity;
    IconLabel* m_updating;
    QWidget* m_sections;
    LimitsSection* m_limits;
    TokenSection* m_tokens;
    ActivitySection* m_activitySection;
    QLabel* m_error;
    QWidget* m_progress;
};
