#pragma once
#include <QColor>
#include <QWidget>

// Three dots with a wave of opacity running through them, stepping with the
// shared ThinkingDotsClock while their window shows them.
class TypingDots : public QWidget {
    Q_OBJECT
public:
    TypingDots(const QColor& color, qreal size, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool animating() const;
    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    qreal m_size;
};
