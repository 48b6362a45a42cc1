#pragma once
#include <QFont>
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
    static constexpr int buttonSize = 18;
    // Room for the texts between the icon and the menu button.
    static constexpr int textRoom = width - 12 - 28 - 8 - 8 - buttonSize - 12;

    LensRow(const LensStore& lenses, AgentStore& agents, QWidget* parent = nullptr);

    QString symbol() const;
    QString modeText() const;
    // The menu as it would open now, read from the lens store; the caller owns it.
    QMenu* makeMenu(QWidget* parent) const;
    QToolButton* menuButton() const { return m_button; }
    // The mode line as shown.
    QLabel* modeLabel() const { return m_mode; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void fill(QMenu* menu) const;
    const LensStore& m_lenses;
    AgentStore& m_agents;
    IconTile* m_icon;
    QLabel* m_mode;
    QFont m_caption;
    QToolButton* m_button;
};
