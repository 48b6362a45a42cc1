/*
 * Holds the one Enhance window and the functions the rest of the program calls on it. The window
 * is made by the first open and found again through a guarded pointer, so the other functions must
 * cope with there being none. Copy and Send in the view come back to this namespace, which passes
 * them on with the shared model.
 */
#include "prompts/view/EnhanceWindow.h"

#include "agents/WarmAgent.h"
#include "base/Log.h"
#include "prompts/Enhance.h"
#include "prompts/EnhanceContent.h"
#include "prompts/EnhanceModel.h"
#include "prompts/view/EnhanceView.h"
#include "ui/SingleWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// A QPointer turns null when the window is destroyed, so open would then make a new one instead of
// using a dangling pointer.
QPointer<EnhanceWindow>& enhanceWindow()
{
    static QPointer<EnhanceWindow> window;
    return window;
}

}  // namespace

EnhanceWindow::EnhanceWindow(EnhanceModel& model)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowMaximizeButtonHint | Qt::WindowStaysOnTopHint),
      m_model(model)
{
    setWindowTitle(EnhanceContent::title());
    // Closing only hides it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Closing this window, even as the last one, must not end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new EnhanceView(model, {[] { Enhance::copy(); }, [] { Enhance::send(); }}, this);
    layout->addWidget(m_view);
    resize(kSize);
    SingleWindow::centre(this);
    // Esc first closes an enlarged picture; only then does it reach the window.
    qApp->installEventFilter(this);
}

bool EnhanceWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the events of the whole application, so it acts only while this window is
    // active and a picture is enlarged. Returning true swallows the key, and nothing else closes
    // on the same Esc.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && m_model.expanded() && QApplication::activeWindow() == this) {
        m_model.setExpanded(std::nullopt);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

namespace Enhance {

EnhanceWindow* window() { return enhanceWindow(); }

void open()
{
    QPointer<EnhanceWindow>& w = enhanceWindow();
    if (!w) w = new EnhanceWindow(model());
    SingleWindow::bringForward(w);
    WarmAgent::enhance().prepare(std::nullopt);
    Log::line(QStringLiteral("enhance: open"));
}

bool visible()
{
    return enhanceWindow() && enhanceWindow()->isVisible();
}

void attachCapture(const QByteArray& png)
{
    // The picture is attached even when no window has been made; only the raising needs one.
    model().attach(png);
    if (EnhanceWindow* w = enhanceWindow()) {
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->raise();
    }
}

void send()
{
    send(model(), [] {
        if (EnhanceWindow* w = enhanceWindow()) w->hide();
    }, [] {
        if (EnhanceWindow* w = enhanceWindow()) SingleWindow::bringForward(w);
    });
}

void copy()
{
    copy(model());
}

}  // namespace Enhance
