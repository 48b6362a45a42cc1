#pragma once
#include "platform/Service.h"

#include <QString>
#include <memory>

// The account this program runs as (the password database on Linux).
class UserAccount : public Service<UserAccount> {
public:
    static std::unique_ptr<UserAccount> makeNative();

    // The account's full name (the first comma-separated field of its GECOS
    // entry), or empty when the account has none.
    virtual QString fullName() = 0;
};
