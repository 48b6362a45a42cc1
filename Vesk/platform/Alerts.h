#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// Modal alerts go through here so tests can see and answer them.
namespace Alerts {

struct Alert {
    QString message;
    QString informative;
    QStringList buttons;
};

// Shows the alert and returns the index of the button chosen.
int show(const Alert& alert);

// Replaces the real dialog (tests). An empty function restores it.
void setHandler(std::function<int(const Alert&)> handler);

}  // namespace Alerts
