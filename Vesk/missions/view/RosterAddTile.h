#pragma once
#include <QToolButton>
#include <functional>

class QMenu;

// The "Add" tile of both rosters: a plus in a faint circle over "Add", whose
// menu its owner fills each time it opens.
class RosterAddTile : public QToolButton {
    Q_OBJECT
public:
    using Fill = std::function<void(QMenu*)>;
    explicit RosterAddTile(Fill fill, QWidget* parent = nullptr);

    // The menu as it would be when opened.
    QMenu* filledMenu();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Fill m_fill;
};
