#include "claudeapp/view/SquareTile.h"

SquareTile::SquareTile(const QString& icon, const QString& label, const QColor& tint, const QString& help,
                       std::function<void()> action, QWidget* parent)
    : SmallTile(parent)
{
    setFace(icon, tint, label);
    setToolTip(help);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}
