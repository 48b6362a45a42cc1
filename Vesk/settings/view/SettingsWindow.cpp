#include "settings/view/SettingsWindow.h"

#include "app/AppName.h"
#include "settings/view/SettingsView.h"
#include "ui/FocusedWheel.h"
#include "ui/SingleWindow.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QVBoxLayout>

SettingsWindow* SettingsWindow::existing() { return SingleWindow::kept<SettingsWindow>(); }

SettingsWindow::SettingsWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMaximizeButtonHint)
{
    setWindowTitle(AppName::shown() + QStringLiteral(" Settings"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new SettingsView();
    layout->addWidget(m_view);
    setMinimumSize(m_view->minimumSize());
    resize(760, 560);
    // The window has no menu bar to hold Close Window; it takes the key itself.
    auto* closing = new QShortcut(QKeySequence(QStringLiteral("Ctrl+W")), this);
    connect(closing, &QShortcut::activated, this, &QWidget::close);
    // The panes are long forms: turning the wheel over them scrolls, it changes no setting.
    FocusedWheel::install(this);
    SingleWindow::centre(this);
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    // Closing only hides; the window lives as long as the process.
    event->accept();
}

void SettingsWindow::open()
{
    SettingsWindow* window = SingleWindow::kept<SettingsWindow>();
    if (!window) window = SingleWindow::keep(new SettingsWindow());
    SingleWindow::bringForward(window);
}

void SettingsWindow::toggle()
{
    SettingsWindow* window = SingleWindow::kept<SettingsWindow>();
    if (SingleWindow::inFront(window)) {
        window->close();
        return;
    }
    open();
}
