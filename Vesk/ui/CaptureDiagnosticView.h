#pragma once
#include "app/CaptureDiagnostic.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// The diagnostic section of the screenshots settings: what the desktop reports,
// sampled every second while on screen, with the buttons that act on it.
class CaptureDiagnosticView : public QWidget {
    Q_OBJECT
public:
    // What the view needs of the screenshot keys: their state and re-adding their monitor.
    struct KeyMonitor {
        std::function<CaptureDiagnostic::Keys()> state;
        std::function<void()> reinstall;
    };

    // Uses `diagnostic` when given (the view does not own it), else its own.
    explicit CaptureDiagnosticView(KeyMonitor keys, CaptureDiagnostic* diagnostic = nullptr, QWidget* parent = nullptr);

    CaptureDiagnostic& d() const { return *m_d; }
    static QString header();
    static QString footer(const QString& keysLabel);
    static QString reopenTitle();
    // The title, value and note of rows 1 to 4, for tests and drawing alike.
    struct Row {
        QString title;
        bool value;
        QString note;
    };
    QList<Row> rows(const CaptureDiagnostic::Keys& keys) const;
    // A row's value in the words a user reads: the permissions are allowed or
    // not, the key monitor on or off.
    static QString valueText(int row, bool value);

    // Fills the labels from the model and the keys' state.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    KeyMonitor m_keys;
    CaptureDiagnostic* m_d;
    QList<QLabel*> m_titles;
    QList<QLabel*> m_values;
    QLabel* m_seenTitle = nullptr;
    QLabel* m_seenValue = nullptr;
    QLabel* m_footer = nullptr;
};
