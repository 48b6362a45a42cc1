#pragma once
#include "platform/SettingKey.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The switchable features, in the fixed order of the settings switches.
class Feature {
public:
    enum Value {
        capture, lenses, commands, usage, history, sessions, pin, makeRoom, guide,
        voice, chat, missions, telegram, phone, location, webStatus, board
    };
    constexpr Feature(Value v) : m_value(v) {}
    constexpr operator Value() const { return m_value; }

    QString id() const;      // the raw value
    QString key() const;     // the user-defaults key of the user's switch
    SettingKey<bool> setting() const;  // that switch, off or on by the edition when unset
    QString label() const;   // the settings text
    bool defaultOn() const;  // for the running edition
    bool defaultOnIn(int flavorNumber) const;
    bool vorlit() const;     // in the lite feature set

    static QList<Feature> allCases();
    static std::optional<Feature> fromId(const QString& id);

private:
    Value m_value;
};

inline size_t qHash(Feature f, size_t seed = 0) { return ::qHash(int(Feature::Value(f)), seed); }
using FeatureSet = QSet<Feature>;
