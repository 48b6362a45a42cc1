#pragma once
#include <QColor>
#include <QTimer>
#include <QWidget>
#include <functional>

class QVariantAnimation;

// A ring and a soft glow around a participant's picture: steady with a glow that
// follows the voice while they speak, purple and slowly pulsing while they
// think, invisible otherwise. It redraws every frame only while they speak or think.
class SpeakerRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int reachMax = 24;  // the glow's farthest reach beyond the content

    // The glow's reach beyond the content at `t` seconds, for a `level` 0 … 1.
    static double reach(bool active, bool thinking, double level, double t);
    // Seconds since 1 January 2001 UTC, the pulse's clock.
    static double now();

    // Takes `content` (kept at its size, centred) as its child.
    SpeakerRing(QWidget* content, QWidget* parent = nullptr);

    void set(bool active, bool thinking, std::function<float()> level);
    bool active() const { return m_active; }
    bool thinking() const { return m_thinking; }
    // Whether the per-frame redraw runs.
    bool animating() const { return m_frames.isActive(); }
    QColor colour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_content;
    bool m_active = false;
    bool m_thinking = false;
    std::function<float()> m_level;
    QTimer m_frames;
    QVariantAnimation* m_fade;
    double m_shown = 0;  // 0 … 1, the fade of ring and glow
};
