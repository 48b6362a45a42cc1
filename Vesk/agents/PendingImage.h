#pragma once
#include <QByteArray>
#include <QString>

// A screenshot waiting to go out with the next message to one agent.
struct PendingImage {
    QString agent;  // the agent's folder name
    QByteArray png;

    bool operator==(const PendingImage&) const = default;
};
