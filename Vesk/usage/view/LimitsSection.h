#pragma once
#include "usage/UsageReport.h"

#include <QList>
#include <QWidget>
#include <optional>

class IconLabel;
class Meter;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class UsageModel;

// The plan-limit section: the title row with the badge and Check now, one
// meter per window of the last reading, where it came from, and the reading's
// notes behind a disclosure.
class LimitsSection : public QWidget {
    Q_OBJECT
public:
    explicit LimitsSection(UsageModel& model, QWidget* parent = nullptr);
    // Draws the reading and the model's checking state, in place.
    void update(const std::optional<UsageReport::Limits>& limits);

    IconLabel* badge() const { return m_badge; }
    QPushButton* checkButton() const { return m_check; }
    QList<Meter*> meters() const { return m_meters; }
    QLabel* caption() const { return m_caption; }
    QToolButton* notesToggle() const { return m_notesToggle; }
    QList<QLabel*> noteLabels() const { return m_notes; }
    QLabel* emptyText() const { return m_empty; }

private:
    void setNotes(const std::optional<QStringList>& notes);

    UsageModel& m_model;
    IconLabel* m_badge;
    QPushButton* m_check;
    QVBoxLayout* m_meterBox;
    QList<Meter*> m_meters;
    QLabel* m_caption;
    QToolButton* m_notesToggle;
    QWidget* m_notesBox;
    QList<QLabel*> m_notes;
    std::optional<QStringList> m_shownNotes;
    QLabel* m_empty;
};
