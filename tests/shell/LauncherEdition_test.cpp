// The desktop entries start an edition with "--edition=<name>": taken out of the
// arguments before the program reads them, and the edition set as by VESK_FLAVOR.
#include "shell/Launcher.h"
#include "support/ScopedEnv.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(LauncherEdition, TheEditionArgumentIsTakenOutAndSetsTheEdition)
{
    struct Case {
        std::vector<std::string> in, out;
        const char* edition;  // VESK_FLAVOR after, "" when left unset
    } cases[] = {
        {{"Vesk", "--edition=tavlin", "tavlin://chat"}, {"Vesk", "tavlin://chat"}, "tavlin"},
        {{"Vesk", "tromble://x", "--edition=ostrilla"}, {"Vesk", "tromble://x"}, "ostrilla"},
        {{"Vesk", "--team-chat"}, {"Vesk", "--team-chat"}, ""},
        {{"Vesk", "--edition", "tavlin"}, {"Vesk", "--edition", "tavlin"}, ""},  // only the joined form
    };
    for (const Case& c : cases) {
        ScopedEnv flavor("VESK_FLAVOR", QByteArray());
        qunsetenv("VESK_FLAVOR");
        std::vector<std::string> storage = c.in;
        std::vector<char*> argv;
        for (std::string& s : storage) argv.push_back(s.data());
        argv.push_back(nullptr);
        int argc = int(c.in.size());
        Launcher::takeEdition(argc, argv.data());
        std::vector<std::string> out(argv.begin(), argv.begin() + argc);
        EXPECT_EQ(out, c.out) << c.in[1];
        EXPECT_EQ(argv[argc], nullptr);
        EXPECT_EQ(qgetenv("VESK_FLAVOR").toStdString(), c.edition) << c.in[1];
    }
}
