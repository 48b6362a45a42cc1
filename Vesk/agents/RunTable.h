#pragma once
#include "agents/Run.h"

#include <QList>
#include <QMap>
#include <QString>

// Agent folder name → that agent's runs, newest first.
using RunTable = QMap<QString, QList<Run>>;
