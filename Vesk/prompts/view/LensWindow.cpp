/*
 * Keeps the process's single Lenses window and ties its editor's life to it. The first open makes
 * the editor and the window around it; later calls just bring that window forward.
 */
#include "prompts/view/LensWindow.h"

#include "prompts/LensEditor.h"
#include "prompts/view/LensWindowView.h"
#include "ui/SingleWindow.h"

#include <QCloseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QPointer<LensWindow>& lensWindow()
{
    static QPointer<LensWindow> window;
    return window;
}

}  // namespace

LensWindow* LensWindow::existing() { return lensWindow(); }

LensEditor* LensWindow::editor()
{
    // Finds the editor among the window's children, which works because the constructor makes the
    // window its parent.
    return lensWindow() ? lensWindow()->findChild<LensEditor*>() : nullptr;
}

LensWindow::LensWindow(LensEditor& editor)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowMaximizeButtonHint)
{
    setWindowTitle(QStringLiteral("Lenses"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The window takes ownership of the editor that open made with new, and deletes it when it is
    // itself destroyed.
    editor.setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new LensWindowView(editor, this);
    layout->addWidget(m_view);
    setMinimumSize(LensWindowView::kMinimum);
    resize(kSize);
    SingleWindow::centre(this);
}

void LensWindow::closeEvent(QCloseEvent* event)
{
    // Closing only hides; nothing is saved and the edits wait for the next opening.
    event->accept();
}

void LensWindow::open(const LensStore& store)
{
    QPointer<LensWindow>& window = lensWindow();
    if (!window) window = new LensWindow(*new LensEditor(store));
    SingleWindow::bringForward(window);
}
