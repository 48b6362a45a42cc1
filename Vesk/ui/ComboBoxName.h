#pragma once

// Makes a drop-down say its own name to a screen reader. Qt on this desktop names a
// combo box by its current text, so a screen reader walking by names would hear "Dark"
// or "Match the system" rather than "Theme"; with this, its name is its accessible
// name, else the label it is the buddy of, and its current text stays its value.
namespace ComboBoxName {

// Installs the accessibility factory once; later calls do nothing.
void install();

}  // namespace ComboBoxName
