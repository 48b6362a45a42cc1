#pragma once
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariant>

// Receives the desktop portal's SettingChanged signal (D-Bus delivers signals to
// slots by name) and hands each change on as a Qt signal. The slot takes the whole
// message: Qt D-Bus does not match a slot whose last parameter is a variant.
class PortalSettingListener : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // `value` as the portal sends it: the setting inside a variant.
    void changed(const QString& nameSpace, const QString& key, const QVariant& value);

public Q_SLOTS:
    void settingChanged(const QDBusMessage& message)
    {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() < 3) return;
        Q_EMIT changed(arguments.at(0).toString(), arguments.at(1).toString(), arguments.at(2));
    }
};
