#pragma once
// Precompiled for speed only, for the layers below the views: no widget module,
// so a widget in a model file does not compile.
#include <QtCore/QtCore>
#include <QtGui/QtGui>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
