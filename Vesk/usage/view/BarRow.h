#pragma once
#include <QWidget>

// One ranked row, painted: the name in a 220-point column, a bar in the
// accent colour as long as the count's share, and "count · share".
class BarRow : public QWidget {
    Q_OBJECT
public:
    explicit BarRow(QWidget* parent = nullptr);
    void set(const QString& name, qint64 count, qint64 grand);
    QString name() const { return m_name; }
    QString figures() const { return m_figures; }
    // The bar's width at the row's present size.
    double barWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF barTrack() const;
    QString m_name;
    QString m_figures;
    qint64 m_count = 0;
    qint64 m_grand = 0;
};
