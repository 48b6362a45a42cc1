#include "phone/Olvek.h"

#include "app/AppName.h"
#include "app/Flavor.h"
#include "app/Mirel.h"
#include "base/Base64Url.h"
#include "base/Text.h"
#include "base/Time.h"
#include "phone/PhoneTalk.h"
#include "platform/AppInfo.h"
#include "platform/ComputerName.h"
#include "platform/Defaults.h"

#include <QJsonDocument>
#include <QPointer>
#include <cmath>

void Olvek::newCode()
{
    m_code = Code{hex(16), Time::now().addSecs(codeSeconds)};
    Q_EMIT codeChanged();
    // The relay learns of the code so a phone can pair through it; nothing waits for that.
    QPointer<Olvek> self = this;
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->relay().pushPolicy();
        },
        Qt::QueuedConnection);
}

QCoro::Task<std::pair<std::optional<QJsonObject>, std::optional<QString>>> Olvek::route()
{
    const PhoneTalk::TailnetCheck check = co_await PhoneTalk::tailnetCheck();
    if (check.host)
        co_return std::pair{std::optional<QJsonObject>(QJsonObject{{QStringLiteral("kind"), QStringLiteral("tailnet")},
                                                                  {QStringLiteral("url"), QStringLiteral("https://") + *check.host}}),
                            std::optional<QString>()};
    co_return std::pair{std::optional<QJsonObject>(), check.problem};
}

QCoro::Task<Olvek::Routes> Olvek::routes()
{
    QPointer<Olvek> self = this;
    const auto [record, problem] = co_await route();
    Routes out;
    if (record) out.list.append(*record);
    if (self) {
        if (const auto relay = self->relay().route()) out.list.append(*relay);
    }
    if (out.list.isEmpty()) out.problem = problem;
    co_return out;
}

QString Olvek::scheme()
{
    return Flavor::current() == Flavor::ostrilla ? QStringLiteral("quindle-olvek") : QStringLiteral("dunmarra-olvek");
}

std::optional<QString> Olvek::pairURL(const QJsonArray& routes) const
{
    if (!m_code || routes.isEmpty()) return std::nullopt;
    const QJsonObject payload{
        {QStringLiteral("code"), m_code->value},
        {QStringLiteral("exp"), qint64(std::floor(double(m_code->exp.toMSecsSinceEpoch()) / 1000.0))},
        {QStringLiteral("mac"), macName()},
        {QStringLiteral("route"), routes.first()},
        {QStringLiteral("routes"), routes},
    };
    const QByteArray bytes = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    return scheme() + QStringLiteral("://pair?v=1&p=") + Base64Url::encode(bytes);
}

HttpReply Olvek::json(const QJsonObject& object, int status)
{
    QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    if (body.isEmpty()) body = QByteArrayLiteral("{}");
    return HttpReply{status, QStringLiteral("application/json"), body};
}

HttpReply Olvek::error(int status, const QString& code, const std::optional<QString>& message)
{
    QJsonObject object{{QStringLiteral("error"), code}};
    if (message) object.insert(QStringLiteral("message"), *message);
    return json(object, status);
}

QJsonObject Olvek::mirelJSON()
{
    static const char* const colours[] = {"indigo", "green", "pink", "purple"};
    const int index = Mirel::lookIndex();
    const QList<Mirel::Look>& looks = Mirel::looks();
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

QString Olvek::version()
{
    const QString shown = AppInfo::version();
    return shown.isEmpty() ? QStringLiteral("dev") : shown;
}

QString Olvek::macName()
{
    const QString shown = ComputerName::shared().shown();
    return shown.isEmpty() ? QStringLiteral("Mac") : shown;
}

QString Olvek::callsOff()
{
    return QStringLiteral("Calls are off on your computer: ") + AppName::shown() + QStringLiteral(" › Settings › Features › Calls with ") +
           Mirel::name() + u'.';
}
