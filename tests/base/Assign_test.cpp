#include "base/Assign.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

TEST(Assign, AnnouncesOnlyARealChangeAfterStoring)
{
    struct Case {
        QString before, value;
        bool changed;
    } cases[] = {
        {"", "a", true},
        {"a", "a", false},
        {"a", "", true},
        {"", "", false},
        {"é", "e\u0301", true},  // the same letter spelled otherwise is another value
    };
    for (const auto& c : cases) {
        QString field = c.before;
        QStringList seen;  // what the field held when the announcement ran
        const bool changed = assignAndAnnounce(field, c.value, [&] { seen << field; });
        EXPECT_EQ(changed, c.changed) << c.before.toStdString() << " -> " << c.value.toStdString();
        EXPECT_EQ(field, c.value);
        EXPECT_EQ(seen, c.changed ? QStringList{c.value} : QStringList{});
    }
}

TEST(Assign, TakesAValueOfAnotherTypeAsTheFieldsType)
{
    // The field alone decides the type: a text field takes a plain literal, and
    // setting a number twice to the same value announces once.
    int announced = 0;
    int number = 0;
    assignAndAnnounce(number, 7, [&] { ++announced; });
    assignAndAnnounce(number, 7, [&] { ++announced; });
    EXPECT_EQ(number, 7);
    EXPECT_EQ(announced, 1);

    QString text;
    EXPECT_TRUE(assignAndAnnounce(text, QStringLiteral("hi"), [] {}));
    EXPECT_FALSE(assignAndAnnounce(text, "hi", [] {}));
    EXPECT_EQ(text, "hi");
}
