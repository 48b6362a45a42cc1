#pragma once
#include "platform/SettingKey.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// What runs spent: dollars at API prices and every token they went through.
struct Fuel {
    double cost = 0;     // US dollars at API prices
    qint64 tokens = 0;   // input, cache and output tokens

    // "api" for money; anything else, or nothing, for tokens.
    static inline const SettingKey<QString> unitKey{"fuel.unit", {}};
    // Whether spend is shown in tokens: unless "fuel.unit" is exactly "api".
    static bool inTokens();
    static bool inTokensFor(const std::optional<QString>& unit);
    // Compact token count: 950, 1.0k, 15k, 2.5M.
    static QString count(qint64 n);
    // The explanation shown beside spend figures.
    static QString help();

    bool operator==(const Fuel& o) const { return cost == o.cost && tokens == o.tokens; }
};
