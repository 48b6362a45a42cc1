#pragma once
#include <QColor>
#include <QTimer>
#include <QWidget>

// Three dots with a wave of opacity running through them, while shown.
class TypingDots : public QWidget {
    Q_OBJECT
public:
    TypingDots(const QColor& color, qreal size, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool animating() const { return m_timer.isActive(); }
    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    qreal m_size;
    QTimer m_timer;
};
