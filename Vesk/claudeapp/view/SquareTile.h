#pragma once
#include "claudeapp/view/SmallTile.h"

#include <functional>

// A small tile for one action: a tinted symbol above its label.
class SquareTile : public SmallTile {
    Q_OBJECT
public:
    SquareTile(const QString& icon, const QString& label, const QColor& tint, const QString& help,
               std::function<void()> action, QWidget* parent = nullptr);
};
