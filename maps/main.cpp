// vesk-maps: place search near a point and travel times between two places, answered
// as one line of JSON on standard output. Every outcome, errors included, exits 0.
#include "MapsTool.h"
#include "Numbers.h"
#include "OfflineMaps.h"
#include "OnlineMaps.h"

#include <QCoreApplication>
#include <QDateTime>
#include <csignal>
#include <memory>

namespace {

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// The time limit in seconds from VESK_MAPS_TIME_LIMIT, which tests shorten; else 25 s.
qint64 limitMs()
{
    const auto seconds = Numbers::read(qEnvironmentVariable("VESK_MAPS_TIME_LIMIT"));
    if (!seconds || *seconds <= 0 || *seconds * 1000 >= double(MapsTool::defaultLimitMs)) return MapsTool::defaultLimitMs;
    return qint64(*seconds * 1000);
}

}  // namespace

int main(int argc, char** argv)
{
    // The limit counts from the very start.
    const QDateTime started = QDateTime::currentDateTimeUtc();
    std::signal(SIGPIPE, SIG_IGN);
    // Standard error stays empty: Qt's and the place library's messages go nowhere.
    qInstallMessageHandler(dropMessage);
    OfflineMaps::silence();
    QCoreApplication app(argc, argv);

    std::unique_ptr<MapService> service;
    const QString searchUrl = qEnvironmentVariable("VESK_MAPS_SEARCH_URL");
    if (!searchUrl.isEmpty())
        service = std::make_unique<OnlineMaps>(QUrl(searchUrl), QUrl(qEnvironmentVariable("VESK_MAPS_ROUTE_URL")));
    else
        service = std::make_unique<OfflineMaps>();

    MapsTool tool(*service, {{}, limitMs(), {}});
    tool.run(app.arguments(), started);
    return 0;
}
