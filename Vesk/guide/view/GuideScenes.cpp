#include "guide/view/GuideScenes.h"

#include "guide/GuideGeometry.h"
#include "guide/view/RingView.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace GuideScenes {
namespace {

// Rings as they stand over an app: each at its target's ring frame, turned into
// the view's own space with the view's height as the top.
RenderScene::Drawn rings(const QString&)
{
    const QSize size(420, 220);
    auto view = std::make_unique<QWidget>();
    view->resize(size);
    auto* field = new QLabel(QStringLiteral("Search"), view.get());
    field->setGeometry(60, 60, 200, 28);
    field->setFrameShape(QFrame::StyledPanel);
    auto* button = new QPushButton(QStringLiteral("Send"), view.get());
    button->setGeometry(300, 150, 80, 28);
    QList<GuideStep> steps;
    const auto step = [&](int id, const QRectF& target) {
        GuideStep s;
        s.id = id;
        s.target = target;
        steps << s;
    };
    step(3, QRectF(60, 60, 200, 28));
    step(4, QRectF(60, 60, 200, 28));  // the same control: its badge on the other corner
    step(5, QRectF(300, 150, 80, 28));
    const double top = size.height();
    for (const GuideGeometry::Ring& ring : GuideGeometry::rings(steps, top))
        new RingView(GuideGeometry::fromCocoa(ring.frame, top).toAlignedRect(), GuideGeometry::ringInset, ring.number,
                     ring.right, view.get());
    return {std::move(view), size};
}

}  // namespace

QList<RenderScene> scenes()
{
    return {{QStringLiteral("guide-rings"), RenderScene::Match::exact, {420, 220}, 1, rings}};
}

}  // namespace GuideScenes
