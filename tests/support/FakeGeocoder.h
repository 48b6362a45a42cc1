#pragma once
#include "platform/Geocoder.h"

#include <QList>
#include <QPointer>
#include <utility>

// Stands in for reverse geocoding for the life of the object: records each
// coordinate asked about and holds its answer until the test gives it.
class FakeGeocoder final : public Geocoder {
public:
    FakeGeocoder() { setForTesting(this); }
    ~FakeGeocoder() override { setForTesting(nullptr); }

    struct Asked {
        double latitude;
        double longitude;
    };
    QList<Asked> asked;

    void reverse(double latitude, double longitude, QObject* context,
                 std::function<void(std::optional<Placemark>)> done) override
    {
        asked.append({latitude, longitude});
        m_pending.append({QPointer<QObject>(context), std::move(done)});
    }

    int pending() const { return int(m_pending.size()); }
    // Answers the oldest request still open (index 0) or another one.
    void answer(const std::optional<Placemark>& placemark, int index = 0)
    {
        auto [context, done] = m_pending.takeAt(index);
        if (context) done(placemark);
    }

private:
    QList<std::pair<QPointer<QObject>, std::function<void(std::optional<Placemark>)>>> m_pending;
};
