#pragma once
#include <QWidget>

// Lays its child widgets (equal tiles) out in rows that wrap to its width,
// 8 points apart, centred.
class ThumbGrid : public QWidget {
    Q_OBJECT
public:
    explicit ThumbGrid(QSize tile, QWidget* parent = nullptr);
    void add(QWidget* tile);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columns(int width) const;
    void place();
    QSize m_tile;
    QList<QWidget*> m_tiles;
    static constexpr int kGap = 8;
};
