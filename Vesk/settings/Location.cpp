/*
 * Keeps the location file in step with the share switch, the access status and the latest fix. A
 * refresh only asks the position source; its answer comes back through fixes, goes to the geocoder
 * for a place name, and ends in save, which writes the file. Since these answers can come late,
 * save checks the switch and the feature again. Whatever changes the status, place or switch emits
 * changed.
 */
#include "settings/Location.h"

#include "app/AppName.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "base/Files.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "base/Time.h"
#include "platform/Defaults.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

Location& Location::shared()
{
    return Owner::current().get<Location>([] {
        // Asked for first because Location reads its switch from Defaults when it is built, and
        // its usual feature check goes to Features.
        Defaults::shared();
        Features::shared();
        return new Location(PositionSource::shared(), Geocoder::shared());
    });
}

Location::Location(PositionSource& source, Geocoder& geocoder, std::function<bool()> featureOn, QObject* parent)
    : QObject(parent), m_source(source), m_geocoder(geocoder),
      m_featureOn(featureOn ? std::move(featureOn)
                            : std::function<bool()>([] { return Features::on(Feature::location); })),
      m_status(source.authorization()), m_share(Defaults::shared().get(shareKey))
{
    connect(&m_source, &PositionSource::authorizationChanged, this, &Location::authorizationChanged);
    connect(&m_source, &PositionSource::updated, this, &Location::fixes);
    connect(&m_source, &PositionSource::failed, this,
            [](const QString& description) { Log::line(QStringLiteral("location: ") + description); });
    // Comes after the connections, so that an answer given at once is not missed.
    if (m_share && allowed()) refresh(false);
}

QString Location::file() { return Flavor::data() + QStringLiteral("/location.json"); }

QString Location::label() const
{
    switch (m_status) {
    case Status::restricted: return QStringLiteral("Restricted on this computer");
    case Status::denied:
        return QStringLiteral("Denied. Turn on ") + AppName::shown()
               + QStringLiteral(" in the desktop's settings → Privacy → Location Services");
    case Status::always: return m_place.isEmpty() ? QStringLiteral("Allowed") : m_place;
    case Status::notDetermined:
    // Access only while in use counts as not allowed, just as in allowed().
    case Status::whenInUse: break;
    }
    return QStringLiteral("Not allowed yet");
}

void Location::refresh(bool force)
{
    if (!m_share || !allowed()) return;
    // A last fix 4 minutes old (240000 ms) is kept; one 11 minutes old (660000 ms) is asked for
    // again. So is any fix whose file is gone.
    if (!force && QFile::exists(file()) && m_lastFix && m_lastFix->msecsTo(Time::now()) <= freshMs) return;
    m_source.requestFix();
}

void Location::setShare(bool on)
{
    Defaults::shared().set(shareKey, on);
    // Compared before m_share is overwritten, or the change would never be seen.
    const bool changedNow = m_share != on;
    m_share = on;
    if (changedNow) Q_EMIT changed();
    if (on) {
        refresh(true);
        return;
    }
    QFile::remove(file());  // a missing file is fine
    // Emits changed a second time if a place was known, so listeners must bear two signals for one
    // switch.
    setPlace(QString());
}

void Location::request()
{
    if (m_status == Status::denied) {
        m_source.openSettings();
        return;
    }
    m_source.requestAuthorization();
}

void Location::authorizationChanged()
{
    const Status now = m_source.authorization();
    if (now != m_status) {
        m_status = now;
        Q_EMIT changed();
    }
    Log::line(QStringLiteral("location: ") + label());
    // Forced, so an earlier fix that is still fresh does not hold back a new one.
    if (m_share && allowed()) refresh(true);
}

void Location::fixes(const QList<PositionSource::Fix>& fixes)
{
    if (fixes.isEmpty()) return;
    const PositionSource::Fix fix = fixes.last();
    // One geocoding per fix; when several overlap, the last to finish is saved last.
    m_geocoder.reverse(fix.latitude, fix.longitude, this, [this, fix](std::optional<Geocoder::Placemark> mark) {
        QString place;
        // Empty parts are skipped, so a missing district leaves "Springfield, Illinois" without a
        // stray comma. If all three are empty the mark's own name is used; with no mark the place
        // stays empty and the coordinates are saved all the same.
        if (mark) {
            QStringList names;
            for (const QString& name : {mark->subLocality, mark->locality, mark->administrativeArea})
                if (!name.isEmpty()) names << name;
            place = names.join(QStringLiteral(", "));
            if (place.isEmpty()) place = mark->name;
        }
        save(fix.latitude, fix.longitude, fix.accuracy, place);
    });
}

void Location::save(double lat, double lon, double accuracy, const QString& place)
{
    // Sharing may have been switched off while the geocoder worked; writing now would bring back
    // the file that setShare deleted.
    if (!m_share || !m_featureOn()) return;
    m_lastFix = Time::now();
    setPlace(place);
    // Turning NaN or infinity into an integer is undefined, so they become -1. An accuracy of 65.8
    // is written as 65.
    const qint64 metres = std::isfinite(accuracy) ? qint64(std::trunc(accuracy)) : -1;
    const QJsonObject fix{{QStringLiteral("lat"), lat},
                          {QStringLiteral("lon"), lon},
                          {QStringLiteral("accuracy_m"), metres},
                          {QStringLiteral("place"), place},
                          {QStringLiteral("at"), m_lastFix->toSecsSinceEpoch()}};
    // Replaced whole, so the engine never reads half a file; errors are not the user's to see.
    Files::writeAtomic(file(), QJsonDocument(fix).toJson(QJsonDocument::Compact), Files::Private);
    Log::line(QStringLiteral("location: fix, ") + QString::number(metres) + QStringLiteral(" m"));
}

void Location::setPlace(const QString& place)
{
    if (place == m_place) return;
    m_place = place;
    Q_EMIT changed();
}
