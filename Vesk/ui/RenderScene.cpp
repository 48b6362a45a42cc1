/*
 * Matches a base name against a scene's row, makes the row's title and centres a view in a frame.
 */
#include "ui/RenderScene.h"

#include <QVBoxLayout>
#include <QWidget>

std::unique_ptr<QWidget> RenderScene::centred(QWidget* view)
{
    auto frame = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(frame.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    // The layout makes the frame the view's parent, so the frame deletes it.
    column->addWidget(view, 0, Qt::AlignHCenter);
    column->addStretch();
    return frame;
}

bool RenderScene::matches(const QString& base) const
{
    switch (match) {
    case Match::exact: return base == name;
    case Match::prefix: return base.startsWith(name);
    case Match::anything: return true;
    }
    return false;
}

QString RenderScene::title() const
{
    // A prefix row "list-" is titled "list"; an exact row keeps its dash.
    if (match == Match::prefix && (name.endsWith(QLatin1Char('-')) || name.endsWith(QLatin1Char(':'))))
        return name.chopped(1);
    return name;
}
