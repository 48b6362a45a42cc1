/*
 * Takes the user's full name from the account's password entry, empty when there is none.
 */
#include "platform/UserAccount.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

class LinuxUserAccount final : public UserAccount {
public:
    QString fullName() override
    {
        // getpwuid_r, since callers may be on any thread.
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
        passwd entry;
        passwd* found = nullptr;
        // ERANGE means the entry did not fit: the buffer doubles until it does or reaches 1 MiB,
        // from 16384 in six steps.
        while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
            buffer.resize(buffer.size() * 2);
        if (!found || !found->pw_gecos) return {};
        // The field is a comma-separated list with the name first: "Full Name,Room 5" gives "Full
        // Name".
        return QString::fromUtf8(found->pw_gecos).section(QLatin1Char(','), 0, 0);
    }
};

}  // namespace

std::unique_ptr<UserAccount> UserAccount::makeNative()
{
    return std::make_unique<LinuxUserAccount>();
}
