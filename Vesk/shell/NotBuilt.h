#pragma once
#include "agents/Agent.h"
#include "teamchat/ChatID.h"
#include "ui/RenderScene.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Every entry point of a part of the program not built yet, in one place, so that
// what is still missing is easy to see. Each logs one line, "<what>: not built in",
// and does nothing else; the part's own work replaces it with its entry point.
namespace NotBuilt {

// The start-up schedule.
void startICloudPair();

// Team chat.

// Windows.
void openPairing();  // the phone pairing window


// What the menus, the tray and the capture diagnostic call. Readings answer
// what the missing part holds before it has started, and log that it is
// missing once per process, since a menu reads them every time it opens.
// Screen guide.

// The render mode's scenes of views not built yet: each logs "<title>: not built
// in" and writes nothing.
QList<RenderScene> scenes();

}  // namespace NotBuilt
