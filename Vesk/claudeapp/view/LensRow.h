#pragma once
#include <QWidget>

class AgentStore;
class IconTile;
class LensStore;
class QLabel;
class QMenu;
class QToolButton;

// The dock's lens row: how the agents talk (the agent mode), and a menu that
// pastes a lens, opens a new session or window with one, sets the mode, or
// opens the lens editor.
class LensRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 176;
    static constexpr int height = 44;

    LensRow(const LensStore& lenses, AgentStore& agents, QWidget* parent = nullptr);

    QString symbol() const;
    QString modeText() const;
    // The menu as it would open now, read from the lens store; the caller owns it.
    QMenu* makeMenu(QWidget* parent) const;
    QToolButton* menuButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void fill(QMenu* menu) const;
    const LensStore& m_lenses;
    AgentStore& m_agents;
    IconTile* m_icon;
    QLabel* m_mode;
    QToolButton* m_button;
};
