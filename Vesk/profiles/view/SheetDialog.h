#pragma once
#include <functional>

class QDialog;
class QWidget;

// How the profile sheets stand on screen: window-modal over the dialog's parent,
// else a window of their own in the middle of the screen.
namespace SheetDialog {

// What a sheet's Cancel and Save call: ends the dialog while it still exists,
// whether it hangs on a window or stands alone.
std::function<void()> ender(QDialog* dialog);
// Lays the sheet in at its own size and shows the dialog.
void present(QDialog* dialog, QWidget* sheet);

}  // namespace SheetDialog
