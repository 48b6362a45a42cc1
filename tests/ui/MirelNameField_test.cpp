// The assistant's name field over the real settings store.
#include "ui/MirelNameField.h"

#include "app/Mirel.h"
#include "platform/Defaults.h"
#include "support/Render.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Empty while no name has been saved, unlike the field, which then shows the default name.
std::optional<QString> stored() { return Defaults::shared().stored(Mirel::nameKey); }
}  // namespace

TEST(MirelNameField, ReturnStoresTheFirst32CharactersAndTheFieldShowsThem)
{
    MirelNameField field;
    Render::grab(&field, QSize(400, 40));
    EXPECT_EQ(field.field()->text(), "Mirel");  // nothing stored: the default name
    EXPECT_EQ(field.field()->placeholderText(), "Mirel");
    EXPECT_EQ(field.field()->width(), MirelNameField::fieldWidth);
    EXPECT_EQ(field.field()->toolTip(),
              "What your assistant is called here, in Telegram and on calls. Press Return to save");

    // Without its outer spaces the text has 26 letters and 14 more characters, 40 in all. The
    // first 32 are the letters plus "012345". The spaces must go before the cut, or two of the 32
    // places would be lost to them.
    const QString long40 = "  Abcdefghijklmnopqrstuvwxyz0123456789ABCD  ";
    // With everything selected, the first key replaces the default name instead of adding to it.
    field.field()->selectAll();
    QTest::keyClicks(field.field(), long40);
    EXPECT_EQ(stored(), std::nullopt) << "typing alone saves nothing";
    QTest::keyClick(field.field(), Qt::Key_Return);
    EXPECT_EQ(stored(), std::optional<QString>("Abcdefghijklmnopqrstuvwxyz012345"));
    EXPECT_EQ(field.field()->text(), "Abcdefghijklmnopqrstuvwxyz012345");
}

TEST(MirelNameField, ClosingWithoutReturnStoresNothing)
{
    Defaults::shared().set(Mirel::nameKey, QString("Orla"));
    {
        MirelNameField field;
        Render::grab(&field, QSize(400, 40));
        EXPECT_EQ(field.field()->text(), "Orla");
        field.field()->selectAll();
        QTest::keyClicks(field.field(), "Bea");
        // Closing comes with a typed but unconfirmed name, and the field is then destroyed, so
        // either step would reveal a save.
        field.close();
    }
    EXPECT_EQ(stored(), std::optional<QString>("Orla"));
    // Shown again, the field starts from what is stored.
    MirelNameField again;
    Render::grab(&again, QSize(400, 40));
    EXPECT_EQ(again.field()->text(), "Orla");
}

TEST(MirelNameField, ItFollowsTheStoredNameChangedElsewhere)
{
    MirelNameField field;
    Render::grab(&field, QSize(400, 40));
    // Leaves an unsaved draft in the field, which the rename from outside must overwrite.
    QTest::keyClicks(field.field(), " draft");
    Mirel::rename("Juno");
    EXPECT_EQ(field.field()->text(), "Juno");
    // With the stored value gone, the field falls back to the default name.
    Defaults::shared().remove(Mirel::nameKey);
    EXPECT_EQ(field.field()->text(), "Mirel");
    // An empty name is ignored by the rename: the field goes back to what is stored.
    Defaults::shared().set(Mirel::nameKey, QString("Juno"));
    field.field()->clear();
    QTest::keyClick(field.field(), Qt::Key_Return);
    EXPECT_EQ(stored(), std::optional<QString>("Juno"));
    EXPECT_EQ(field.field()->text(), "Juno");
}
