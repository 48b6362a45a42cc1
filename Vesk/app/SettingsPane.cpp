#include "app/SettingsPane.h"

const QStringList& SettingsPane::rawValues()
{
    static const QStringList names{
        QStringLiteral("general"), QStringLiteral("chats"),   QStringLiteral("features"), QStringLiteral("dock"),
        QStringLiteral("lenses"),  QStringLiteral("screenshots"), QStringLiteral("voice"), QStringLiteral("models"),
        QStringLiteral("toolbox"), QStringLiteral("telegram"), QStringLiteral("tracking"), QStringLiteral("location"),
        QStringLiteral("chief"),   QStringLiteral("support"),
    };
    return names;
}

QString SettingsPane::rawValue() const
{
    return rawValues().at(int(m_value));
}

std::optional<SettingsPane> SettingsPane::fromRawValue(const QString& raw)
{
    const qsizetype at = rawValues().indexOf(raw);
    if (at < 0) return std::nullopt;
    return SettingsPane(Value(at));
}
