#pragma once
#include <QWidget>
#include <functional>

class Overlay;

// Makes its whole label a place to drag the dock from: a press and move
// drags it (from the mouse's place on screen), and a press released within 3
// points is a click that calls `onTap`.
class DragHandle : public QWidget {
    Q_OBJECT
public:
    DragHandle(Overlay& overlay, QWidget* label, std::function<void()> onTap = {}, QWidget* parent = nullptr);
    QWidget* label() const { return m_label; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Overlay& m_overlay;
    QWidget* m_label;
    std::function<void()> m_onTap;
};
