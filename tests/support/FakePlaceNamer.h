#pragma once
#include "platform/PlaceNamer.h"

#include <QList>
#include <QPointer>
#include <utility>

// Stands in for place names for the life of the object: records each
// coordinate asked about and holds its answer until the test gives it.
class FakePlaceNamer final : public PlaceNamer {
public:
    FakePlaceNamer() { setForTesting(this); }
    ~FakePlaceNamer() override { setForTesting(nullptr); }

    struct Asked {
        double latitude;
        double longitude;
    };
    QList<Asked> asked;

    void lookUp(double latitude, double longitude, QObject* context,
                std::function<void(QList<Placemark>)> done) override
    {
        asked.append({latitude, longitude});
        m_pending.append({QPointer<QObject>(context), std::move(done)});
    }
    int pending() const { return int(m_pending.size()); }
    // Answers the oldest request still open.
    void answer(const QList<Placemark>& placemarks)
    {
        auto [context, done] = m_pending.takeFirst();
        if (context) done(placemarks);
    }

private:
    QList<std::pair<QPointer<QObject>, std::function<void(QList<Placemark>)>>> m_pending;
};
