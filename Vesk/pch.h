#pragma once
// Precompiled for speed only; every file still includes what it uses.
#include <QtCore/QtCore>
#include <QtGui/QtGui>
#include <QtWidgets/QtWidgets>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
