#pragma once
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

private:
    Value m_value;
};
