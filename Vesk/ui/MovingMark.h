#pragma once
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>

// A small mark that moves with time (the working and typing dots). A step draws
// it straight into its window's backing store, over what lay under it at its last
// paint, and puts only its own rectangle on screen: the widgets under it are not
// painted again four times a second. Every other paint (shown, resized, scrolled,
// a new palette, something laid over it) goes the usual way and keeps what lies
// under it anew. A step that finds the mark moved, clipped otherwise, with a widget
// laid over it, under a graphics effect, or in a window that is not drawn in memory
// asks for the usual paint instead, so the screen shows what a whole repaint would.
class MovingMark : public QWidget {
    Q_OBJECT
public:
    explicit MovingMark(QWidget* parent = nullptr);

    // Draws the next frame: on screen at once when it can, else through update().
    void step();
    // Frames drawn, and of them those drawn straight on screen by a step (tests).
    int frames() const { return m_frames; }
    int framesOnScreen() const { return m_framesOnScreen; }

protected:
    // Draws the mark in its own coordinates. The painter is the widget's on a
    // paint and the window's backing store's on a step: it uses only the painter's
    // transform, not the font or pen a widget painter starts with.
    virtual void draw(QPainter& painter) = 0;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool stepOnScreen();
    void keepUnder(QPainter& painter, const QRegion& painted);
    bool laidOver() const;

    QImage m_under;   // what lay under the mark at its last whole paint, in device pixels
    QPoint m_at;      // where in its window it was then
    QRegion m_shown;  // what of it was visible then
    int m_frames = 0;
    int m_framesOnScreen = 0;
};
