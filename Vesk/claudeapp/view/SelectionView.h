#pragma once
#include "claudeapp/Highlighter.h"

#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>

// Fills one dim layer: the hint until the first press, then the dragged
// rectangle cut out of the dim, or the freehand outline in pink.
class SelectionView : public QWidget {
    Q_OBJECT
public:
    using Mode = Highlighter::Mode;

    // `frame`: the view's screen in the design's convention (bottom-left origin).
    SelectionView(Mode mode, const QString& hint, bool holdToFinish, const QRectF& frame, QWidget* parent = nullptr);

    std::function<void()> onStart = [] {};
    std::function<void(const std::optional<QRectF>&)> onDone = [](const std::optional<QRectF>&) {};

    static QColor ink();
    Mode mode() const { return m_mode; }
    QString hint() const { return m_hint; }
    bool inkOnly() const { return m_inkOnly; }
    void setInkOnly(bool on);
    bool holdToFinish() const { return m_holdToFinish; }
    std::optional<QPointF> start() const { return m_start; }
    std::optional<QPointF> current() const { return m_current; }
    const QPainterPath& path() const { return m_path; }
    // What lay on the screen before the dim, drawn under it where no compositor blends.
    void setBackdrop(const QPixmap& backdrop) { m_backdrop = backdrop; }

    // The chosen region in screen coordinates (design's convention), or none.
    std::optional<QRectF> drawn() const;
    // The button came up at this desktop point. The window system may deliver a
    // release elsewhere (a grab taken or lost while the dim comes up): this ends
    // the drag all the same, once.
    void letGo(QPoint global);
    // The same as a plain function: points and path bounds in view coordinates
    // (top-left origin), the view's size and its screen frame.
    static std::optional<QRectF> drawn(Mode mode, const std::optional<QPointF>& start,
                                       const std::optional<QPointF>& current, const QRectF& pathBounds,
                                       const QSizeF& size, const QRectF& frame, bool hasWindow = true);
    // Makes the dim layers of the shared highlighter.
    static Highlighter::LayerMaker maker();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void release(const QPointF& at);

    Mode m_mode;
    QString m_hint;
    bool m_inkOnly = false;
    bool m_holdToFinish = false;
    QRectF m_frame;
    std::optional<QPointF> m_start;
    std::optional<QPointF> m_current;
    bool m_released = false;
    QPainterPath m_path;
    QPixmap m_backdrop;
};
