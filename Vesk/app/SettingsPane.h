#pragma once
#include "app/Palette.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The panes of the settings window, in their order.
class SettingsPane {
public:
    enum Value { general, chats, features, dock, lenses, screenshots, voice, models, toolbox, telegram, tracking, location, chief, support };
    constexpr SettingsPane(Value v) : m_value(v) {}
    constexpr operator Value() const { return m_value; }

    QString rawValue() const;
    // The pane named by its case name, exactly; nothing for any other text.
    static std::optional<SettingsPane> fromRawValue(const QString& raw);
    static const QStringList& rawValues();
    static QList<SettingsPane> allCases();

    QString title() const;  // the sidebar's row and the form's title
    QString icon() const;   // a symbol name
    // The tile's colour; gray where `gray` says so.
    std::optional<Palette::System> color() const;
    bool isGray() const { return !color(); }

    // The panes the sidebar lists for the running edition and the "labs.chief"
    // switch, worked out on every call.
    static QList<SettingsPane> visible();
    // Whether the edition of that number offers the pane at all.
    static bool allowedIn(SettingsPane pane, int flavorNumber);

private:
    Value m_value;
};
