#pragma once
#include <QByteArray>
#include <QString>
#include <QUuid>

// One picture attached to the Enhance panel, with the user's note on it. Its
// number is its place in the panel's list, so it is not stored here.
struct EnhanceShot {
    QUuid id;        // made when the picture is attached; never changes
    QByteArray png;  // as captured; never changes
    QString note;    // starts empty; edited in the panel

    bool operator==(const EnhanceShot&) const = default;
};
