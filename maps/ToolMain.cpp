// The whole tool, with Qt, the place library and the network: loaded by the program
// when its towns index alone cannot answer.
#include "MapsTool.h"
#include "Numbers.h"
#include "OfflineMaps.h"
#include "OnlineMaps.h"

#include <QCoreApplication>
#include <QDateTime>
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

// `startedMs`: when the program began, in milliseconds since the epoch; the limit counts
// from there.
extern "C" __attribute__((visibility("default"))) int vesk_maps_tool_main(int argc, char** argv, qint64 startedMs)
{
    const QDateTime started = QDateTime::fromMSecsSinceEpoch(startedMs, Qt::UTC);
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
