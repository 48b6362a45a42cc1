#pragma once
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QWidget>

class QPainter;

// A small capsule label: the text in a small secondary font, padded 5 points
// left and right and 1 above and below, on the secondary colour at 14 %.
class Pill : public QWidget {
    Q_OBJECT
public:
    static QFont font(const QFont& base);
    static QSizeF size(const QString& text, const QFont& base);
    // Draws the pill with its top-left corner at `at`; returns its width.
    static qreal paint(QPainter* painter, const QPointF& at, const QString& text, const QFont& base, const QColor& secondary);

    explicit Pill(const QString& text, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
