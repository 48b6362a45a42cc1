/*
 * Builds the JSON replies and the descriptions of this computer that a phone receives. error()
 * goes through json(), so both share one body format and content type. Nothing is stored here:
 * names, look and version are read at each call, so a reply shows their current values.
 */
#include "phone/OlvekReply.h"

#include "app/AppName.h"
#include "app/Mirel.h"
#include "base/Text.h"
#include "platform/AppInfo.h"
#include "platform/ComputerName.h"
#include "platform/Defaults.h"

#include <QJsonDocument>
#include <cmath>

HttpReply OlvekReply::json(const QJsonObject& object, int status)
{
    QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // A reply always carries a parsable object, even if serialising gave no bytes.
    if (body.isEmpty()) body = QByteArrayLiteral("{}");
    return HttpReply{status, QStringLiteral("application/json"), body};
}

HttpReply OlvekReply::error(int status, const QString& code, const std::optional<QString>& message)
{
    QJsonObject object{{QStringLiteral("error"), code}};
    if (message) object.insert(QStringLiteral("message"), *message);
    return json(object, status);
}

QJsonObject OlvekReply::mirelJSON()
{
    static const char* const colours[] = {"indigo", "green", "pink", "purple"};
    const int index = Mirel::lookIndex();
    const QList<Mirel::Look>& looks = Mirel::looks();
    // An index past the end of the looks gives an empty symbol.
    const QString symbol = index < looks.size() ? looks.at(index).symbol : QString();
    const double updated = Defaults::shared().get(Mirel::updatedKey);
    return QJsonObject{
        {QStringLiteral("name"), Text::graphemeCut(Mirel::name(), 32)},
        {QStringLiteral("look"), QJsonObject{{QStringLiteral("symbol"), symbol},
                                             {QStringLiteral("color"), QLatin1String(colours[qBound(0, index, 3)])}}},
        {QStringLiteral("avatar"), QStringLiteral("/olvek/mirel/avatar.png")},
        {QStringLiteral("updated"), std::isfinite(updated) ? qint64(std::trunc(updated)) : qint64(0)},
    };
}

QString OlvekReply::version()
{
    const QString shown = AppInfo::version();
    return shown.isEmpty() ? QStringLiteral("dev") : shown;
}

QString OlvekReply::macName()
{
    const QString shown = ComputerName::shared().shown();
    return shown.isEmpty() ? QStringLiteral("Mac") : shown;
}

QString OlvekReply::callsOff()
{
    return QStringLiteral("Calls are off on your computer: ") + AppName::shown() + QStringLiteral(" › Settings › Features › Calls with ") +
           Mirel::name() + u'.';
}
