#pragma once
class QWidget;

// In a window or form of long scrolling fields, the wheel scrolls the form: a drop-down,
// spin box or slider under the pointer takes it only once the user has given
// that control the focus (a click or Tab), never while merely passing under it.
namespace FocusedWheel {

// Every such control of `root` (a window, or a form wherever it is put), now and
// later (panes built afterwards included).
void install(QWidget* root);

}  // namespace FocusedWheel
