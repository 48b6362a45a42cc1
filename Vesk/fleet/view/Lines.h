#pragma once
#include <QList>
#include <QWidget>

// The connector lines from one box to the row of boxes under it, in a band as
// wide and high as the widget. Clicks pass through.
class Lines : public QWidget {
    Q_OBJECT
public:
    explicit Lines(QWidget* parent = nullptr);

    void set(double from, const QList<double>& to);
    double from() const { return m_from; }
    const QList<double>& to() const { return m_to; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_from = 0;
    QList<double> m_to;
};
