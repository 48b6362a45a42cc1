// The computer's display name as the system keeps it.
#include "platform/ComputerName.h"

#include <gtest/gtest.h>

TEST(ComputerName, ThePrettyNameOfMachineInfo)
{
    // The rows fix the parsing: quotes are removed, escaped ones inside are kept, spaces around
    // are trimmed and the last assignment wins. A commented, empty or missing entry gives an empty
    // name.
    const struct {
        const char* text;
        const char* pretty;
    } cases[] = {
        {"PRETTY_HOSTNAME=Studio\n", "Studio"},
        {"CHASSIS=laptop\nPRETTY_HOSTNAME=\"Anna's \\\"Studio\\\"\"\nDEPLOYMENT=x\n", "Anna's \"Studio\""},
        {"PRETTY_HOSTNAME='Büro 2'", "Büro 2"},
        {"PRETTY_HOSTNAME=a\nPRETTY_HOSTNAME=b", "b"},
        {"  PRETTY_HOSTNAME=Spaced  \n", "Spaced"},
        {"#PRETTY_HOSTNAME=Commented\n", ""},
        {"PRETTY_HOSTNAME=\n", ""},
        {"ICON_NAME=computer\n", ""},
        {"", ""},
    };
    // Both sides are decoded as UTF-8, which the "ü" needs.
    for (const auto& c : cases) EXPECT_EQ(ComputerName::prettyIn(QString::fromUtf8(c.text)), QString::fromUtf8(c.pretty)) << c.text;
}
