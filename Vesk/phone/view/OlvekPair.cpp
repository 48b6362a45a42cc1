/*
 * Keeps one top-level pairing window behind a QPointer: show() builds it on the first call, and
 * later calls bring the same widget forward. If the widget is deleted, the pointer reads null and
 * the next show() builds another.
 */
#include "phone/view/OlvekPair.h"

#include "phone/Olvek.h"
#include "phone/view/OlvekPairView.h"
#include "ui/SingleWindow.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace OlvekPair {
namespace {
QPointer<QWidget>& made()
{
    static QPointer<QWidget> window;
    return window;
}
}  // namespace

void show()
{
    if (!made()) {
        // CustomizeWindowHint drops the default title bar buttons, so just the close button named
        // here is left.
        auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
        window->setWindowTitle(QStringLiteral("Pair your iPhone"));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);  // neither resized nor minimised
        layout->addWidget(new OlvekPairView(window));
        // Sized first, so that centring works with the final size.
        window->adjustSize();
        SingleWindow::centre(window);
        made() = window;
    }
    SingleWindow::bringForward(made());
}

QWidget* window()
{
    return made();
}

QList<RenderScene> scenes()
{
    using M = RenderScene::Match;
    return {
        {QStringLiteral("pair"), M::exact, {520, 600}, 2,
         [](const QString&) -> RenderScene::Drawn {
             Olvek::shared().pairing().newCode();
             return {std::make_unique<OlvekPairView>(), {}};
         }},
    };
}

void resetForTesting()
{
    delete made().data();
    made() = nullptr;
}

}  // namespace OlvekPair
