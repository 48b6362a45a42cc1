#pragma once
#include "MapService.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <functional>

class QNetworkReply;

// Map services over HTTP: places from a geocoder with the Nominatim search interface,
// routes from a router with the OSRM route interface. Both addresses are the user's.
class OnlineMaps : public QObject, public MapService {
    Q_OBJECT
public:
    static const QByteArray userAgent;

    OnlineMaps(const QUrl& searchUrl, const QUrl& routeUrl, std::function<QDateTime()> clock = {});

    void search(const QString& query, const std::optional<Region>& region, SearchDone done) override;
    void estimate(const Place& from, const Place& to, Transport transport, RouteDone done) override;

    // The request URLs, and what an answer reads as; public for the tests.
    QUrl searchRequest(const QString& query, const std::optional<Region>& region) const;
    QUrl routeRequest(const Coordinate& from, const Coordinate& to, const QString& profile) const;
    static SearchAnswer readPlaces(const QByteArray& body);
    static RouteAnswer readRoute(const QByteArray& body, const QDateTime& now);

private:
    void get(const QUrl& url, std::function<void(QNetworkReply*)> done);

    QNetworkAccessManager m_network;
    QUrl m_searchUrl;
    QUrl m_routeUrl;
    std::function<QDateTime()> m_clock;
};
