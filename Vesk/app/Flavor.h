// app/: what the whole program shares that is not a widget: the edition, features
// and policy, appearance and palette, the persona, Markdown with mentions, dates,
// permissions, and `Navigation`, the one way a view opens another area's window.

#pragma once
#include "app/Feature.h"

#include <QMap>
#include <QString>

// The edition this process runs as, and every edition-dependent answer.
class Flavor {
public:
    enum Value { tromble, ostrilla, tavlin };
    constexpr Flavor(Value v) : m_value(v) {}
    constexpr operator Value() const { return m_value; }

    int number() const { return int(m_value); }
    QString rawValue() const;
    QString name() const;  // the raw value with its first character upper-cased
    static std::optional<Flavor> fromRawValue(const QString& raw);
    // The edition's identifier in a development build (a release build's
    // share/vesk/info.json names its own).
    QString developmentId() const;

    // Fixed on first use for the life of the process; that first use hands the
    // edition's identifier down to AppInfo, so start-up asks for it first.
    static Flavor current();
    static QString data();     // ~/.vesk, or ~/.quindle in edition ostrilla
    static QString ownHome();  // data, or data/apps/tavlin in edition tavlin
    // The edition's log file in the state folder: vesk/vesk.log, ostrilla/ostrilla.log, tavlin/tavlin.log.
    static QString logUrl();
    static const FeatureSet& tavlinFeatures();
    static const FeatureSet& ostrillaFeatures();
    static const FeatureSet& tavlinTakes();
    // Computed on every read.
    static QMap<QString, QString> builds();  // bundle id → display name
    static bool tavlinRunning();

    // Start-up steps.
    static void migrateSettings();
    static void moveDataHome();
    static void warnAboutTromble();

    // Numeric comparison of dotted versions: <0, 0, >0.
    static int compareVersions(const QString& a, const QString& b);

    static void resetForTesting();

private:
    Value m_value;
};
