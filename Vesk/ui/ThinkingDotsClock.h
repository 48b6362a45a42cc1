#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>

class QWidget;

// The one timer behind every mark that moves with time: the working dots, the
// typing dots, the once-a-second clocks of work under way. A follower counts
// while its widget shows: visible, in a window that is not minimised. The timer
// runs only while one counts, so a hidden or minimised window costs nothing. A
// step that finds every mark wholly covered within its window (scrolled away,
// under another widget) stops the clock too; a mark's next paint starts it again.
// The marks' phases follow the wall clock, so the rate only sets how smooth they
// look: four steps a second give a calm pulse at a third of the cost of twelve.
class ThinkingDotsClock : public QObject {
    Q_OBJECT
public:
    static constexpr int kStepMs = 250;        // 4 steps a second
    static constexpr int kStepsPerSecond = 4;  // a follower of every 4th step ticks once a second

    static ThinkingDotsClock& shared();

    // Calls `step` on every `every`-th step while `widget` shows, until `widget`
    // is gone or unfollowed. Following again replaces the step.
    void follow(QWidget* widget, std::function<void()> step, int every = 1);
    void unfollow(QWidget* widget);
    bool follows(const QWidget* widget) const { return m_followers.contains(widget); }
    // Followed and showing: its steps come.
    bool moving(const QWidget* widget) const;
    bool running() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }
    // Runs one step now (tests).
    void step();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ThinkingDotsClock();
    struct Follower {
        QPointer<QWidget> widget;
        std::function<void()> step;
        int every = 1;
    };
    static bool showing(const QWidget* widget);
    static bool uncovered(const QWidget* widget);
    void watchWindow(QWidget* widget);
    void recheck();

    QHash<const QWidget*, Follower> m_followers;
    QSet<const QObject*> m_windows;  // windows watched for minimising
    QTimer m_timer;
    quint64 m_steps = 0;
};
