/*
 * Derives mission and seat from the contact's id by splitting it at the slashes.
 */
#include "teamchat/TeamContact.h"

#include <QStringList>

std::optional<QString> TeamContact::mission() const
{
    if (id == QLatin1String("mirel") || id.startsWith(QLatin1String("person:"))) return std::nullopt;
    // "nova/scout" gives "nova"; a lead seat's id "nova" has one piece and gives itself.
    const QStringList pieces = id.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}

std::optional<QString> TeamContact::member() const
{
    // Without this check a lead seat's "nova" would be returned as its own member.
    if (!id.contains(QLatin1Char('/'))) return std::nullopt;
    const QStringList pieces = id.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last();
}
