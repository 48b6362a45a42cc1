#pragma once
#include "platform/Geocoder.h"
#include "platform/PositionSource.h"
#include "platform/SettingKey.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// Shares this computer's approximate position with the agents: while the user
// has switched sharing on and location access is granted, a fix at most every
// ten minutes goes with its place name into "location.json" in the data folder,
// where the engine reads it. Switching sharing off deletes the file. Main thread only.
class Location : public QObject {
    Q_OBJECT
public:
    using Status = PositionSource::Authorization;

    inline static const SettingKey<bool> shareKey{"shareLocation", false};
    // A fix younger than this, with the file there, is fresh enough.
    static constexpr qint64 freshMs = 600 * 1000;

    static Location& shared();
    // `featureOn` says whether the location feature lets anything be written
    // (Features::on for "location" unless given).
    Location(PositionSource& source, Geocoder& geocoder, std::function<bool()> featureOn = {},
             QObject* parent = nullptr);

    // "<data folder>/location.json".
    static QString file();

    Status status() const { return m_status; }
    QString place() const { return m_place; }
    bool share() const { return m_share; }
    // Runs the switch-over on every assignment, even of the same value.
    void setShare(bool on);
    bool allowed() const { return m_status == Status::always; }
    // The line the Location pane shows.
    QString label() const;

    // Asks for a fix when one is due; returns at once.
    void refresh(bool force);
    // Asks for access, or opens the desktop's settings when it was refused.
    void request();

Q_SIGNALS:
    // status, place or share changed.
    void changed();

private:
    void authorizationChanged();
    void fixes(const QList<PositionSource::Fix>& fixes);
    void save(double lat, double lon, double accuracy, const QString& place);
    void setPlace(const QString& place);

    PositionSource& m_source;
    Geocoder& m_geocoder;
    std::function<bool()> m_featureOn;
    Status m_status;
    QString m_place;
    bool m_share;
    std::optional<QDateTime> m_lastFix;  // in memory only: a new launch always asks first
};
