#pragma once
#include <QWidget>
#include <functional>

class QToolButton;

// The play and stop pair of the mission page's header. It shows what the page
// says (running, may run, a watch) and hands the clicks on.
class RunControl : public QWidget {
    Q_OBJECT
public:
    static QString playHelp(bool running, bool canRun, bool watch);
    static QString stopHelp(bool running);

    RunControl(std::function<void()> run, std::function<void()> stop, QWidget* parent = nullptr);

    void setState(bool running, bool canRun, bool watch);
    bool running() const { return m_running; }
    QToolButton* play() const { return m_play; }
    QToolButton* stopButton() const { return m_stop; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QToolButton* m_play;
    QToolButton* m_stop;
    bool m_running = false;
    bool m_canRun = true;
    bool m_watch = false;
};
