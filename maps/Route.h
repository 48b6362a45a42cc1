#pragma once
#include <QDateTime>

// A travel-time estimate between two places.
struct Route {
    double seconds = 0;
    double metres = 0;
    QDateTime arrival;
};
