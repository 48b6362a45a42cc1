#pragma once
#include "platform/SettingKey.h"

#include <QList>
#include <QString>
#include <optional>

// The six ways the fleet chart lays the missions out, in the order of the
// layout menu and of the pictures of "--fleet-shots".
class FleetLayout {
public:
    enum Value { outline, board, org, teams, radial, table };
    constexpr FleetLayout(Value v) : m_value(v) {}
    constexpr operator Value() const { return m_value; }

    // The user's choice, kept as the raw value; any other text shows the outline.
    static inline const SettingKey<QString> key{"fleet.layout", QStringLiteral("outline")};

    static const QList<FleetLayout>& all();
    static std::optional<FleetLayout> fromRawValue(const QString& raw);
    // The layout a stored text shows: the outline for a text that names none.
    static FleetLayout shown(const QString& raw);

    QString rawValue() const;
    QString title() const;  // the menu's title: "Outline", "Cards", "People", …

private:
    Value m_value;
};
