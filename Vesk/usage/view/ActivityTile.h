#pragma once
#include <QWidget>

class QLabel;

// One figure of the Activity section on a faint rounded card: its label
// above, its value below, its help on hover.
class ActivityTile : public QWidget {
    Q_OBJECT
public:
    explicit ActivityTile(QWidget* parent = nullptr);
    void set(const QString& label, const QString& value, const QString& help);
    QString label() const;
    QString value() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    QLabel* m_label;
    QLabel* m_value;
};
