/*
 * Checks the mapping between modifier bit flags and Qt's keyboard modifiers in both directions,
 * and the two texts made from the flags, one in Qt's key names and one in the desktop's. The texts
 * differ only in Meta, which the desktop calls Super.
 */
#include "platform/ModifierFlags.h"

#include <QKeySequence>
#include <gtest/gtest.h>

TEST(ModifierFlags, EachTriggerToItsKeysAndLabelAndBack)
{
    // The bits add up: 0x40000 is Meta, 0x80000 Alt, 0x20000 Shift and 0x100000 Ctrl, so 0xC0000 =
    // 0x80000 + 0x40000 is Meta+Alt. The rows keep the order of triggers(), since the loop
    // compares by index.
    struct Row {
        quint64 flags;
        Qt::KeyboardModifiers keys;
        const char* label;
        const char* shown;  // as the desktop names the keys
    } rows[] = {
        {0xC0000, Qt::MetaModifier | Qt::AltModifier, "Meta+Alt", "Super+Alt"},
        {0x60000, Qt::MetaModifier | Qt::ShiftModifier, "Meta+Shift", "Super+Shift"},
        {0xA0000, Qt::AltModifier | Qt::ShiftModifier, "Alt+Shift", "Alt+Shift"},
        {0x140000, Qt::MetaModifier | Qt::ControlModifier, "Meta+Ctrl", "Super+Ctrl"},
        {0x180000, Qt::AltModifier | Qt::ControlModifier, "Ctrl+Alt", "Ctrl+Alt"},
    };
    const QList<ModifierFlags::Trigger>& triggers = ModifierFlags::triggers();
    // Fatal, as the loop below indexes five triggers.
    ASSERT_EQ(triggers.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(triggers[i].flags, r.flags);
        EXPECT_EQ(triggers[i].label, r.shown);
        EXPECT_EQ(ModifierFlags::shown(r.flags), r.shown);
        EXPECT_EQ(ModifierFlags::toKeys(r.flags), r.keys) << r.label;
        EXPECT_EQ(ModifierFlags::fromKeys(r.keys), r.flags) << r.label;
        EXPECT_EQ(ModifierFlags::label(r.flags), r.label);
        // The label is Qt's own writing of those keys.
        EXPECT_EQ(QKeySequence(QString(r.label) + "+K")[0].keyboardModifiers(), r.keys) << r.label;
    }
}

TEST(ModifierFlags, SingleBitsBitsOutsideTheMaskAndNone)
{
    // command becomes Ctrl and control becomes Meta: the flag names do not line up with Qt's.
    EXPECT_EQ(ModifierFlags::toKeys(ModifierFlags::command), Qt::ControlModifier);
    EXPECT_EQ(ModifierFlags::toKeys(ModifierFlags::control), Qt::MetaModifier);
    EXPECT_EQ(ModifierFlags::toKeys(ModifierFlags::option), Qt::AltModifier);
    EXPECT_EQ(ModifierFlags::toKeys(ModifierFlags::shift), Qt::ShiftModifier);
    // Neither bit belongs to a modifier, so both are dropped.
    EXPECT_EQ(ModifierFlags::toKeys(0x1 | 0x800000), Qt::NoModifier);
    EXPECT_EQ(ModifierFlags::label(0), "none");
    EXPECT_EQ(ModifierFlags::label(ModifierFlags::mask), "Meta+Ctrl+Alt+Shift");
    EXPECT_EQ(ModifierFlags::shown(ModifierFlags::mask), "Super+Ctrl+Alt+Shift");
    EXPECT_EQ(ModifierFlags::shown(0), "none");
    EXPECT_EQ(ModifierFlags::fromKeys(Qt::KeypadModifier), 0u);
}
