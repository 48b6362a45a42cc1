#pragma once
#include "agents/Mission.h"

#include <QWidget>
#include <optional>

class QLabel;

// The mission's kind chip and, for a mission of a team, the team's chip.
class MissionTags : public QWidget {
    Q_OBJECT
public:
    explicit MissionTags(const std::optional<Mission>& mission, QWidget* parent = nullptr);

    void setMission(const std::optional<Mission>& mission);
    QLabel* kindChip() const { return m_kind; }
    QLabel* teamChip() const { return m_team; }
    // One chip: the text in the colour, on a capsule of the colour at 0.15.
    static QLabel* chip(const QString& text, const QColor& color);
    static void paint(QLabel* chip, const QString& text, const QColor& color);

protected:
    void changeEvent(QEvent* event) override;

private:
    std::optional<Mission> m_mission;
    QLabel* m_kind;
    QLabel* m_team;
};
