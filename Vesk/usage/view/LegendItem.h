#pragma once
#include <QColor>
#include <QWidget>

class QLabel;

// One legend entry: a swatch and the series' name, its total under them.
class LegendItem : public QWidget {
    Q_OBJECT
public:
    explicit LegendItem(QWidget* parent = nullptr);
    void set(const QString& label, qint64 total, const QColor& colour);
    QString label() const;
    QString total() const;
    QColor colour() const { return m_colour; }

private:
    QLabel* m_swatch;
    QLabel* m_label;
    QLabel* m_total;
    QColor m_colour;
};
