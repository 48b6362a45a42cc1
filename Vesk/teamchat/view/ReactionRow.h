#pragma once
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QMenu;
class QPushButton;

// The row of quick reactions at the top of a message menu. A tap closes the
// menu first and applies the reaction on the event loop's next turn.
class ReactionRow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize frame{286, 46};
    // Button i's frame.
    static QRect buttonFrame(int index);

    ReactionRow(const QStringList& current, QMenu* owner, std::function<void(const QString&)> pick, QWidget* parent = nullptr);

    QList<QPushButton*> buttons() const { return m_buttons; }
    void tap(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_current;
    QPointer<QMenu> m_owner;
    std::function<void(const QString&)> m_pick;
    QList<QPushButton*> m_buttons;
};
