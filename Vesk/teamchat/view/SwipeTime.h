#pragma once
#include <QDateTime>
#include <QWidget>
#include <optional>

class TeamChatState;

// A message's time that fades in while the thread is swiped sideways.
class SwipeTime : public QWidget {
    Q_OBJECT
public:
    SwipeTime(const std::optional<QDateTime>& date, TeamChatState& state, QWidget* parent = nullptr);
    QString text() const;
    // 0 at rest (and drawn as nothing), 1 from a swipe of 50 points on.
    double opacity() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    std::optional<QDateTime> m_date;
    TeamChatState& m_state;
};
