#pragma once
#include <QList>
#include <QRectF>
#include <QWidget>

// The "marks" scene: the mark filled in the primary text colour at 18, 36 and
// 72 points, then the tray's image tinted as a template, in one centred row.
class RenderSceneMarks : public QWidget {
public:
    static constexpr QSize frame{260, 112};
    static constexpr int spacing = 24;
    static constexpr int traySide = 18;
    // The sides of the three marks, smallest first.
    static QList<int> markSides() { return {18, 36, 72}; }
    // Where the three marks and then the tray image stand in `bounds`: the row
    // centred both ways, each picture centred on the row's middle line.
    static QList<QRectF> places(const QSizeF& bounds);

    explicit RenderSceneMarks(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
