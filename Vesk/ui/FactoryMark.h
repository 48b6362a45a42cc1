#pragma once
#include <QIcon>
#include <QImage>
#include <QString>

// The mark as the tray's image: 18 × 18, black on transparent, made once. The
// render mode tints it as a template (its alpha is the shape).
namespace FactoryMark {

// At `scale` device pixels per point; the icon carries 1× and 2×.
QImage image(qreal scale = 1);
const QIcon& menuBar();

// The tray item's icon, seen on dark and light panels alike: the mark in white
// with a dark rim. Over StatusNotifierItem it names the installed symbolic icon
// (`symbolicName`), which the desktop recolours for its panel; without that icon
// in the theme it names none, and the host shows the pictures.
const QIcon& tray();
QImage trayImage(int side, qreal scale = 1);
// The same with a red dot: a call is in progress.
const QIcon& trayOnCall();
QImage trayOnCallImage(int side, qreal scale = 1);
inline constexpr const char* symbolicName = "vesk-symbolic";
// The name the tray's icon gives: `symbolicName` when the icon theme has it.
QString trayIconName();

}  // namespace FactoryMark
