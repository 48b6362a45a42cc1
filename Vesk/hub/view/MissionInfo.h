#pragma once
#include "agents/Agent.h"

#include <QWidget>
#include <functional>

class AgentStore;
class QGridLayout;
class QPushButton;

// The "about this mission" panel: who it is, what it is for, when it runs, who
// is on it, what it has cost and what its agent remembers, with the checklist
// and the edit action. Everything is read again at every store publication.
class MissionInfo : public QWidget {
    Q_OBJECT
public:
    MissionInfo(const Agent& agent, AgentStore& store, std::function<void()> edit, QWidget* parent = nullptr);

    // The facts as shown: label and value per row.
    QList<QPair<QString, QString>> shownRows() const;
    QString title() const;
    QPushButton* checklistButton() const { return m_checklist; }
    QPushButton* editButton() const { return m_edit; }
    QWidget* memory() const { return m_memory; }
    QSize sizeHint() const override;

private:
    void refresh();

    Agent m_agent;
    AgentStore& m_store;
    class QLabel* m_title;
    class MissionTags* m_tags;
    class IconTile* m_tile;
    QGridLayout* m_grid;
    QWidget* m_memory;
    class QLabel* m_memoryText;
    QPushButton* m_checklist = nullptr;
    QPushButton* m_edit = nullptr;
};
