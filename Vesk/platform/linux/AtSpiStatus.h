#pragma once
#include <QDBusConnection>
#include <QObject>

// Whether assistive technologies are on: the AT-SPI bus answers on the session
// bus (org.a11y.Bus hands out its address) and org.a11y.Status says IsEnabled.
// Every question goes out asynchronously; enabled() is the last answer.
class AtSpiStatus : public QObject {
    Q_OBJECT
public:
    explicit AtSpiStatus(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    bool enabled() const { return m_enabled; }
    // A question is out: enabled() is the answer before it.
    bool asking() const { return m_asking; }
    // Asks again unless a question is already out.
    void refresh();
    // Sets IsEnabled, as the desktop's "assistive technologies" switch does.
    void enable();

Q_SIGNALS:
    void changed();
    // The questions out have their answer, changed or not.
    void answered();

private Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void askAddress();
    void settle(bool enabled);

    QDBusConnection m_bus;
    bool m_enabled = false;
    bool m_asking = false;
    bool m_askAgain = false;
};
