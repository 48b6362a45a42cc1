/*
 * Puts a sheet into a dialog, shows it with or without a parent window, and supplies the callback
 * that ends it.
 */
#include "profiles/view/SheetDialog.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace SheetDialog {

std::function<void()> ender(QDialog* dialog)
{
    // The guarded pointer makes a call after the dialog's deletion do nothing. The result is
    // Rejected for every caller, so it cannot tell a save from a cancel.
    return [weak = QPointer<QDialog>(dialog)] {
        if (weak) weak->done(QDialog::Rejected);
    };
}

void present(QDialog* dialog, QWidget* sheet)
{
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the dialog to the layout's size hint, so it follows the sheet and cannot be resized by
    // hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(sheet);
    if (dialog->parentWidget()) {
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
        return;
    }
    // Sized first, because the centring below measures the frame.
    dialog->adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace SheetDialog
