#include "base/OnUse.h"

#include "base/ModuleOnUse.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace {
LibraryOnUse missing("libvesk-missing-for-test.so.9", "libvesk-missing9", "the test's feature");
}

// Calls into the missing library: each answers nothing instead of ending the program.
extern "C" int vesk_missing_count(int n);
extern "C" const char* vesk_missing_name(void);
extern "C" void vesk_missing_touch(int* n);
VESK_ON_USE(missing, int, vesk_missing_count, (int n), (n))
VESK_ON_USE(missing, const char*, vesk_missing_name, (void), ())
VESK_ON_USE(missing, void, vesk_missing_touch, (int* n), (n))

// A library or a module that cannot be opened is said once, with the package that
// brings it and the feature that goes without; the program goes on.
TEST(OnUse, AMissingLibraryIsSaidAndItsFeatureGoesWithoutIt)
{
    EXPECT_FALSE(missing.available());
    EXPECT_EQ(missing.function("vesk_missing_count"), nullptr);
    EXPECT_EQ(vesk_missing_count(3), 0);
    EXPECT_EQ(vesk_missing_name(), nullptr);
    int n = 5;
    vesk_missing_touch(&n);
    EXPECT_EQ(n, 5);
    const QString log = TestHome::readLog();
    EXPECT_TRUE(log.contains("libraries: cannot load libvesk-missing-for-test.so.9 (package libvesk-missing9): "))
        << log.toStdString();
    EXPECT_TRUE(log.contains("; the test's feature is unavailable\n")) << log.toStdString();
    EXPECT_EQ(log.count("cannot load libvesk-missing-for-test.so.9"), 1) << "said once";

    ModuleOnUse module("vesk-missing-module-for-test.so", "the test's window");
    EXPECT_EQ(module.function("vesk_entry"), nullptr);
    EXPECT_TRUE(TestHome::readLog().contains("vesk-missing-module-for-test.so: cannot open shared object file"));
    EXPECT_TRUE(TestHome::readLog().contains("the test's window is unavailable"));

    // A library that is there, without the function asked for.
    LibraryOnUse c("libc.so.6", "libc6", "the C library");
    EXPECT_TRUE(c.available());
    EXPECT_NE(c.function("strlen"), nullptr);
    EXPECT_EQ(c.function("vesk_no_such_function"), nullptr);
    EXPECT_TRUE(TestHome::readLog().contains("libraries: libc.so.6 has no vesk_no_such_function\n"));
}
