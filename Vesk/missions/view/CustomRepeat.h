#pragma once
#include <QWidget>

class QComboBox;
class QLabel;
class QSpinBox;

// The custom repeat interval: "Every", a count with a stepper, and its unit,
// whose shown word follows the count while the stored unit never does.
class CustomRepeat : public QWidget {
    Q_OBJECT
public:
    explicit CustomRepeat(bool labelled, QWidget* parent = nullptr);

    // Shows a count and a unit ("minutes", "hours", "days") without emitting.
    void setValues(int n, const QString& unit);
    int n() const;
    QString unit() const;

Q_SIGNALS:
    // The user changed the count or the unit.
    void edited(int n, const QString& unit);

private:
    void words();

    QSpinBox* m_n;
    QComboBox* m_unit;
};
