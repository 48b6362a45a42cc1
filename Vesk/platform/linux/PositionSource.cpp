/*
 * Answers location requests through Qt Positioning. The source is made by the first call that
 * needs it, and its signals are translated: a valid position becomes a fix, a refusal changes the
 * authorization, and other errors become a readable failure. Results come later through signals,
 * so requestFix() returns at once. One flag remembers a refusal until requestAuthorization()
 * clears it.
 */
#include "platform/PositionSource.h"

#include "base/Log.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>

namespace {

// Long enough for a first fix from Wi-Fi; geoclue answers far sooner when it can.
constexpr int fixTimeoutMs = 60 * 1000;

// NoError leaves the switch and gets the general text, so the result is never empty.
QString described(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError: return QStringLiteral("Location access was refused");
    case QGeoPositionInfoSource::ClosedError: return QStringLiteral("The location service closed");
    case QGeoPositionInfoSource::UpdateTimeoutError: return QStringLiteral("No position came in time");
    case QGeoPositionInfoSource::UnknownSourceError: return QStringLiteral("The location service failed");
    case QGeoPositionInfoSource::NoError: break;
    }
    return QStringLiteral("The location service failed");
}

class LinuxPositionSource final : public PositionSource {
public:
    // Asking counts as first use and makes the source. Restricted means that no source could be
    // made. Until a refusal has been seen the answer is always, even when no fix was requested
    // yet.
    Authorization authorization() override
    {
        if (!source()) return Authorization::restricted;
        return m_denied ? Authorization::denied : Authorization::always;
    }

    void requestFix() override
    {
        QGeoPositionInfoSource* s = source();
        // Without a source no signal follows either; authorization() reports that case as
        // restricted.
        if (!s) return;
        s->requestUpdate(fixTimeoutMs);
    }

    // Geoclue asks its agent on the first fix; there is nothing to ask beforehand.
    // A refusal seen earlier is forgotten, so the next fix asks again.
    void requestAuthorization() override
    {
        if (!m_denied) return;
        m_denied = false;
        Q_EMIT authorizationChanged();
    }

    // Stops at the first program that is both found and started. With just systemsettings
    // installed, the first lookup comes back empty and the second entry is launched.
    bool openSettings() override
    {
        const QList<QStringList> commands{{"gnome-control-center", "location"}, {"systemsettings"},
                                          {"xfce4-settings-manager"}, {"cinnamon-settings", "privacy"}};
        for (const QStringList& command : commands) {
            const QString program = QStandardPaths::findExecutable(command.first());
            if (!program.isEmpty() && QProcess::startDetached(program, command.mid(1))) return true;
        }
        return false;
    }

private:
    // Made on first use, so start-up talks to no location service.
    QGeoPositionInfoSource* source()
    {
        // The flag is kept apart from the pointer so that a failed creation is remembered too and
        // not tried again on each call.
        if (m_made) return m_source;
        m_made = true;
        QVariantMap parameters;
        const QString desktop = QGuiApplication::desktopFileName();
        // Geoclue knows applications by their desktop file, so the name goes along when one is
        // set.
        if (!desktop.isEmpty()) parameters.insert(QStringLiteral("desktopId"), desktop);
        m_source = QGeoPositionInfoSource::createDefaultSource(parameters, this);
        if (!m_source) return nullptr;
        // Street-level answers (Wi-Fi, cell towers) rather than a satellite fix.
        m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);
        connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo& info) {
            if (!info.isValid()) return;
            Fix fix;
            fix.latitude = info.coordinate().latitude();
            fix.longitude = info.coordinate().longitude();
            if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
                fix.accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
            // NaN compares false with every number, so an unknown accuracy is passed on as -1
            // instead.
            if (std::isnan(fix.accuracy)) fix.accuracy = -1;
            Q_EMIT updated({fix});
        });
        connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error error) {
            if (error == QGeoPositionInfoSource::AccessError) {
                // Repeated refusals are announced once, until requestAuthorization() has cleared
                // the flag.
                if (m_denied) return;
                m_denied = true;
                Q_EMIT authorizationChanged();
                return;
            }
            Q_EMIT failed(described(error));
        });
        return m_source;
    }

    // The source is a child of this object; the QPointer turns null should it be destroyed
    // earlier.
    QPointer<QGeoPositionInfoSource> m_source;
    bool m_made = false;
    bool m_denied = false;
};

}  // namespace

std::unique_ptr<PositionSource> PositionSource::makeNative() { return std::make_unique<LinuxPositionSource>(); }
