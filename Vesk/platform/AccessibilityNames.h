#pragma once
#include "platform/Accessibility.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>

// The accessibility bus's words turned into the names the design reads:
// roles ("AXTextArea", "AXButton", …), titles and descriptions, values,
// frames, the enabled state and a menu item's shortcut.
namespace AccessibilityNames {

// AXRole from the element's role and states (and, for menus, its parent's role).
QString role(const Accessibility::Element& element);
// AXTitle and AXDescription: the accessible name, else the description.
QString title(const Accessibility::Element& element);
QString description(const Accessibility::Element& element);
// AXValue: the element's text, when it holds one.
std::optional<QString> value(const Accessibility::Element& element);
// AXPosition and AXSize: the screen frame.
std::optional<QPoint> position(const Accessibility::Element& element);
std::optional<QSize> size(const Accessibility::Element& element);
// AXEnabled: the ENABLED state.
bool enabled(const Accessibility::Element& element);

// Menu bars here have no system menu at their left end: the items to skip.
inline constexpr int kSystemMenuItems = 0;

// AXMenuItemCmdChar, AXMenuItemCmdModifiers and AXMenuItemCmdGlyph.
struct MenuKey {
    QString cmdChar;      // the key in upper case; empty for a key shown by its glyph
    int cmdModifiers = 0; // 1 Shift, 2 Option, 4 Control, 8 without Command
    int cmdGlyph = 0;     // the menu glyph code of a key without a character
    bool operator==(const MenuKey&) const = default;
};
// The accelerator of a key binding, in the toolkit's form ("<Control>v", or the
// last part of "_P;;<Control>v") or Qt's ("Ctrl+V"); nothing without one.
std::optional<MenuKey> menuKey(const QString& keyBinding);

}  // namespace AccessibilityNames
