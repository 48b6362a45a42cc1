#pragma once
#include <QColor>
#include <QTimer>
#include <QWidget>

// The working mark: three small orange dots whose brightness runs from left to
// right, about once every 1.57 s. It animates only while it is shown.
class ThinkingDots : public QWidget {
    Q_OBJECT
public:
    explicit ThinkingDots(QWidget* parent = nullptr);

    static QColor orange();
    // The opacity of dot `i` (0, 1, 2) at `t` seconds: 0.3 to 1.0.
    static qreal opacity(int i, double t);
    // The program's clock in seconds, which the dots follow.
    static double now();

    static constexpr int kDot = 6;
    static constexpr int kGap = 4;
    static constexpr int kFrameMs = 16;

    QSize sizeHint() const override;
    bool animating() const { return m_frames.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_frames;
};
