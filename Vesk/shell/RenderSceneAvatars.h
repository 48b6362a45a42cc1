#pragma once
#include <QList>
#include <QRectF>
#include <QWidget>

// The "avatars" scene: the persona's first four looks side by side, each its
// colour with the look's outline in white over it.
class RenderSceneAvatars : public QWidget {
public:
    static constexpr int side = 160;
    static constexpr int spacing = 16;
    static constexpr int padding = 16;
    static constexpr int count = 4;
    static constexpr QSize frame{count * side + (count - 1) * spacing + 2 * padding, side + 2 * padding};
    // The tiles of the looks shown (at most four), in look order, as a row
    // centred in `bounds`.
    static QList<QRectF> tiles(const QSizeF& bounds);

    explicit RenderSceneAvatars(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
