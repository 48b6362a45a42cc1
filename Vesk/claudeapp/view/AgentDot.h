#pragma once
#include <QWidget>

// The 9-point mark at a tile's corner: the red unread dot, else a half-filled
// ring while working, else nothing.
class AgentDot : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 9;
    AgentDot(bool working, int unread, QWidget* parent = nullptr);
    void set(bool working, int unread);
    bool working() const { return m_working; }
    int unread() const { return m_unread; }
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_working;
    int m_unread;
};
