#include "ui/PaletteFollow.h"

#include "app/Appearance.h"
#include "app/Palette.h"
#include "ui/FillButton.h"
#include "ui/Symbols.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

void switchAppearance(bool dark)
{
    QApplication::setPalette(Appearance::palette(dark));
    // The windows hear of it in posted events, the style-sheeted widgets after them.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

QImage iconImage(const QAbstractButton* button, int size) { return button->icon().pixmap(size).toImage(); }

}  // namespace

// A widget with a style sheet of its own keeps the palette it was polished with: after
// a switch to dark its text stayed black on the dark window, its icons dark grey.
TEST(PaletteFollow, WidgetsWithAStyleSheetTakeASwitchOfAppearance)
{
    PaletteFollow::styleSheetsFollowTheApp();
    for (const bool dark : {true, false}) {
        switchAppearance(!dark);
        QWidget window;
        auto* field = new QLineEdit(&window);
        field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
        auto* attach = new QToolButton(&window);
        attach->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
        PaletteFollow::icon(attach, QStringLiteral("paperclip"), 18);
        auto* fill = new FillButton(&window);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        QCoreApplication::processEvents();

        switchAppearance(dark);
        const QPalette now = Appearance::palette(dark);
        const Palette::Tone tone = dark ? Palette::Tone::dark : Palette::Tone::light;
        EXPECT_EQ(field->palette().color(QPalette::Text), now.color(QPalette::Text)) << dark;
        EXPECT_EQ(iconImage(attach, 18), Symbols::icon(QStringLiteral("paperclip"), Palette::secondary(tone), 18).pixmap(18).toImage())
            << dark;
        // A button without a style sheet that draws its icon in the text colour redraws it too.
        EXPECT_EQ(iconImage(fill, 16),
                  Symbols::icon(fill->currentSymbol(), now.color(QPalette::ButtonText), 16).pixmap(16).toImage())
            << dark;
    }
}
