#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

class PermissionProbe;
class QTimer;

// A live reading of what the desktop reports, for the screenshots settings and
// the render mode. Nothing is read until start(); then every second.
class CaptureDiagnostic : public QObject {
    Q_OBJECT
public:
    // What the screenshot keys report of themselves.
    struct Keys {
        bool monitorsInstalled = false;
        QString keysLabel;
        std::optional<QDateTime> keysSeenAt;
    };

    explicit CaptureDiagnostic(PermissionProbe& probe, QObject* parent = nullptr);

    bool trusted() const { return m_trusted; }
    bool screen() const { return m_screen; }
    bool input() const { return m_input; }

    // Reads the three answers and keeps the shared permissions current too.
    void refresh();
    void start();  // refresh now, then every second
    void stop();
    bool running() const { return m_timer != nullptr; }

    // The six-line report.
    QString text(const Keys& keys) const;
    // A time the keys were seen, in the locale's time with seconds, or "never".
    static QString seenText(const std::optional<QDateTime>& at);

Q_SIGNALS:
    void changed();  // one of the three answers changed
    void sampled();  // after every reading

private:
    PermissionProbe& m_probe;
    bool m_trusted = false;
    bool m_screen = false;
    bool m_input = false;
    QTimer* m_timer = nullptr;
};
