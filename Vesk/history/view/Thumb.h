#pragma once
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

// A picture file as a small rounded tile, `size` points wide and 0.7 of that
// high. The thumbnail (3 × size pixels) comes from ThumbCache: at once when it
// was made before, else from a worker once the tile shows; a grey placeholder
// stands in meanwhile, and for files that are no pictures. A click calls the
// tap action; a double click opens the file.
class Thumb : public QWidget {
    Q_OBJECT
public:
    static QSizeF frame(qreal size) { return {size, size * 0.7}; }
    static double pixels(qreal size) { return size * 3; }
    // Draws a tile into `rect`: the picture scaled to fill, or the placeholder,
    // clipped to corners of 8 and outlined with the hairline colour.
    static void paintTile(QPainter* painter, const QRectF& rect, const std::optional<QImage>& image, const QPalette& palette);

    Thumb(const QString& path, qreal size, std::function<void()> onTap = {}, QWidget* parent = nullptr);

    QString path() const { return m_path; }
    std::optional<QImage> image() const { return m_image; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void load();
    QString m_path;
    qreal m_size;
    std::function<void()> m_onTap;
    std::optional<QImage> m_image;
    bool m_loading = false;
};
