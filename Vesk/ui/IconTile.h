#pragma once
#include "ui/Symbol.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>

// A rounded square in a colour's gradient with a white symbol on it: the face
// of a mission, an agent or a place wherever it is listed.
class IconTile : public QWidget {
    Q_OBJECT
public:
    // Where things go in a tile of side `size`: the symbol's box is 0.52 of the
    // side, or `fit` of it when given; the corners are rounded by 0.26 of the side.
    static qreal cornerRadius(qreal size);
    static QRectF symbolBox(qreal size, std::optional<qreal> fit);
    // Draws a tile into `rect` (its side is the smaller of width and height).
    static void paintTile(QPainter* painter, const QRectF& rect, const Symbol& symbol, const QColor& color,
                          std::optional<qreal> fit = std::nullopt);
    // For lists whose rows each name their symbol.
    static void paintTile(QPainter* painter, const QRectF& rect, const QString& symbol, const QColor& color,
                          std::optional<qreal> fit = std::nullopt);

    IconTile(const QString& symbol, const QColor& color, qreal size, std::optional<qreal> fit = std::nullopt,
             QWidget* parent = nullptr);

    QString symbol() const { return m_symbol.name(); }
    QColor color() const { return m_color; }
    qreal tileSize() const { return m_size; }
    std::optional<qreal> fit() const { return m_fit; }
    void setSymbol(const QString& symbol);
    void setColor(const QColor& color);
    void setTileSize(qreal size);
    void setFit(std::optional<qreal> fit);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Symbol m_symbol;
    QColor m_color;
    qreal m_size;
    std::optional<qreal> m_fit;
};
