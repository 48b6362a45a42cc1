#include "platform/ColorScheme.h"
#include "platform/linux/PortalSettingListener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

namespace {

class PortalColorScheme final : public ColorScheme {
public:
    void ask(QObject* context, std::function<void(Preference)> answer) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            QTimer::singleShot(0, context, [answer = std::move(answer)] { answer(Preference::none); });
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
        call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
        // Parented to the context: gone with it, and the answer with it.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), context);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                         [answer = std::move(answer)](QDBusPendingCallWatcher* w) {
                             w->deleteLater();
                             const QDBusPendingReply<QDBusVariant> reply = *w;
                             answer(reply.isError() ? Preference::none : fromPortal(reply.value().variant()));
                         });
    }

    void watch(QObject* context, std::function<void(Preference)> changed) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        // The listener lives with the context: its connection to the signal goes with it.
        auto* listener = new PortalSettingListener(context);
        QObject::connect(listener, &PortalSettingListener::changed, context,
                         [changed = std::move(changed)](const QString& nameSpace, const QString& key, const QVariant& value) {
                             if (nameSpace != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
                                 return;
                             changed(fromPortal(value));
                         });
        bus.connect(QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
                    QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"), listener,
                    SLOT(settingChanged(QDBusMessage)));
    }

private:
    // The portal's colour-scheme: 1 prefers dark, 2 prefers light, 0 no preference.
    // Read answers a variant that holds the value in one more variant; the signal, in one.
    static Preference fromPortal(QVariant value)
    {
        if (value.canConvert<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
        if (value.typeId() != QMetaType::UInt) return Preference::none;
        switch (value.toUInt()) {
        case 1: return Preference::dark;
        case 2: return Preference::light;
        default: return Preference::none;
        }
    }
};

}  // namespace

std::unique_ptr<ColorScheme> ColorScheme::makeNative()
{
    return std::make_unique<PortalColorScheme>();
}
