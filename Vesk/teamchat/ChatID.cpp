#include "teamchat/ChatID.h"

QString ChatID::key() const
{
    switch (kind) {
    case Kind::mirel: return QStringLiteral("mirel");
    case Kind::mission: return QStringLiteral("mission:") + value;
    case Kind::meeting: return QStringLiteral("meeting:") + value;
    case Kind::dm: return QStringLiteral("dm:") + value;
    }
    return {};
}

std::optional<ChatID> ChatID::fromKey(const QString& key)
{
    if (key == QLatin1String("mirel")) return mirel();
    // Empty pieces fall away, so a leading ":" is ignored and "mission:" is one
    // piece; the second piece is kept as it is, later ":" included ("dm:a:b" is "a:b").
    QString rest = key;
    while (rest.startsWith(QLatin1Char(':'))) rest.remove(0, 1);
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon <= 0) return std::nullopt;
    const QString first = rest.left(colon);
    const QString second = rest.mid(colon + 1);
    if (second.isEmpty()) return std::nullopt;
    if (first == QLatin1String("mission")) return mission(second);
    if (first == QLatin1String("meeting")) return meeting(second);
    if (first == QLatin1String("dm")) return dm(second);
    return std::nullopt;
}
