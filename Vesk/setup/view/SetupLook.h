#pragma once
#include <QFont>
#include <QString>

class QWidget;

// The text sizes the setup windows share, in pixels.
namespace SetupLook {
constexpr int title2 = 22;
constexpr int headline = 13;
constexpr int body = 13;
constexpr int subheadline = 12;
constexpr int caption = 11;

QFont sized(QFont font, int pixels, QFont::Weight weight = QFont::Normal);
QFont mono(int pixels);
// Sets the font of `w` to its own at that size and weight.
void size(QWidget* w, int pixels, QFont::Weight weight = QFont::Normal);
// A window's header: the program's icon when it has one, its title and a line under it.
QWidget* header(const QString& title, const QString& intro, QWidget* parent);
}  // namespace SetupLook
