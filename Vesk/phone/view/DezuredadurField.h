#pragma once
#include <QWidget>

class Broker;
class QLabel;
class QLineEdit;

// The relay address in the settings: a field bound to "dezuredadur.url" whose
// Return restarts the link, and the link's status beside it.
class DezuredadurField : public QWidget {
    Q_OBJECT
public:
    explicit DezuredadurField(Broker& broker, QWidget* parent = nullptr);

    // The labelled settings row holding a field.
    static QWidget* row(Broker& broker, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QLabel* statusLabel() const { return m_status; }

private:
    QLineEdit* m_field;
    QLabel* m_status;
};
