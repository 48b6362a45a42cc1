/*
 * Drives the list of names and their spoken forms through its real widgets and compares the result
 * with the pronunciation file on disk. Each test writes that file before it builds the section,
 * because the rows come from it. The two helpers find widgets by object name and order them from
 * top to bottom, so an index stands for a row. The last test renders the section in a light and a
 * dark palette.
 */
#include "voice/view/NamesSection.h"
#include "app/Appearance.h"
#include "base/Files.h"
#include "voice/Pronounce.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Returns the visible fields of one column, top row first. The order of findChildren follows the
// object tree, which need not match the screen, hence the sort. Call it again after adding or
// removing a row, as the list is a snapshot.
QList<QLineEdit*> fields(NamesSection& s, const char* name)
{
    QList<QLineEdit*> out;
    // Visibility is asked relative to the section, so this also works when the section itself is
    // not on screen.
    for (QLineEdit* e : s.findChildren<QLineEdit*>(name))
        if (e->isVisibleTo(&s)) out << e;
    std::sort(out.begin(), out.end(), [](QLineEdit* a, QLineEdit* b) {
        // Fields may have different parents, so their positions are compared in window
        // coordinates.
        return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    return out;
}

// Does the same for the tool buttons, so index 1 of "play" and index 1 of "name" belong to the
// same row.
QList<QToolButton*> buttons(NamesSection& s, const char* name)
{
    QList<QToolButton*> out;
    for (QToolButton* b : s.findChildren<QToolButton*>(name))
        if (b->isVisibleTo(&s)) out << b;
    std::sort(out.begin(), out.end(), [](QToolButton* a, QToolButton* b) {
        return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
    });
    return out;
}

}  // namespace

TEST(NamesSection, TypingAddingAndRemovingRewriteTheFile)
{
    ASSERT_TRUE(Files::writeAtomic(Pronounce::url(), Pronounce::encode({{"Dava", "ee-VAHN"}, {"Kit", "kitt"}})));
    NamesSection section(true);
    section.resize(600, 300);
    section.show();
    ASSERT_EQ(fields(section, "name").size(), 2);
    EXPECT_EQ(fields(section, "say").at(1)->text(), "kitt");

    section.findChild<QPushButton*>("addName")->click();
    ASSERT_EQ(fields(section, "name").size(), 3);
    QLineEdit* name = fields(section, "name").at(2);
    name->setFocus();
    QTest::keyClicks(name, "Mo");
    QTest::keyClicks(fields(section, "say").at(2), "moe");
    // Nothing was saved explicitly: typing alone has to bring the file up to date.
    EXPECT_EQ(Files::read(Pronounce::url()).value_or(""),
              Pronounce::encode({{"Dava", "ee-VAHN"}, {"Kit", "kitt"}, {"Mo", "moe"}}));

    // Removing the first row keeps the widgets of the others, focus included.
    buttons(section, "remove").at(0)->click();
    // Lets the layout settle, since the helpers order the widgets by position.
    QApplication::processEvents();
    EXPECT_EQ(Files::read(Pronounce::url()).value_or(""), Pronounce::encode({{"Kit", "kitt"}, {"Mo", "moe"}}));
    const QList<QLineEdit*> names = fields(section, "name");
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names.at(0)->text(), "Kit");
    // Compares pointers, not texts: rebuilding the rows would give an equal text in a new widget
    // and lose the cursor while someone types.
    EXPECT_EQ(names.at(1), name);

    // Play hands over the name as the whole list says it.
    QSignalSpy played(&section, &NamesSection::playRequested);
    // After the removal the second row is "Mo", so its spoken form "moe" is expected.
    buttons(section, "play").at(1)->click();
    ASSERT_EQ(played.count(), 1);
    EXPECT_EQ(played.at(0).at(0).toString(), "moe");
}

TEST(NamesSection, PlayNeedsTheSpeechModel)
{
    ASSERT_TRUE(Files::writeAtomic(Pronounce::url(), Pronounce::encode({{"Dava", "ee-VAHN"}, {"Kit", "kitt"}})));
    NamesSection section(false);
    section.show();
    for (QToolButton* b : buttons(section, "play")) EXPECT_FALSE(b->isEnabled());
    section.findChild<QPushButton*>("addName")->click();
    ASSERT_EQ(buttons(section, "play").size(), 3);
    // The row added just now must start disabled as well, not only those read from the file.
    for (QToolButton* b : buttons(section, "play")) EXPECT_FALSE(b->isEnabled());
    section.setSpeechInstalled(true);
    // The change has to reach rows that already exist, including the added one.
    for (QToolButton* b : buttons(section, "play")) EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(buttons(section, "play").at(0)->toolTip(), "Play");
    EXPECT_EQ(buttons(section, "remove").at(0)->toolTip(), "Remove");
    // The third row is the new, blank one, where the placeholders serve as an example.
    EXPECT_EQ(fields(section, "name").at(2)->placeholderText(), "Dava");
    EXPECT_EQ(fields(section, "say").at(2)->placeholderText(), "ee-VAHN");
}

TEST(NamesSection, Renders)
{
    ASSERT_TRUE(Files::writeAtomic(Pronounce::url(), Pronounce::encode({{"Dava", "ee-VAHN"}, {"Kit Olsen", "kitt OL-sen"}})));
    NamesSection section(true);
    const QImage light = Render::grab(&section, QSize(560, section.sizeHint().height()));
    Render::save(light, "NamesSection");
    bool footer = false;
    for (QLabel* l : section.findChildren<QLabel*>())
        if (l->text().startsWith("The screen shows the name as written; the voice says it this way.")) footer = l->isVisibleTo(&section);
    EXPECT_TRUE(footer);
    // The palette belongs to the whole application, so it is kept here and put back below for the
    // tests that follow.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(Appearance::palette(true));
    // Renders the same section again, so it must follow a palette change without being rebuilt.
    const QImage dark = Render::grab(&section, QSize(560, section.sizeHint().height()));
    Render::save(dark, "NamesSection-dark");
    QApplication::setPalette(before);
    // The dark render is darker where the card is.
    const QPoint inCard(light.width() / 2, light.height() / 2);
    EXPECT_LT(dark.pixelColor(inCard).lightness(), light.pixelColor(inCard).lightness());
}
