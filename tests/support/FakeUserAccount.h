#pragma once
#include "platform/UserAccount.h"

// Stands in for the user's account for the life of the object.
class FakeUserAccount final : public UserAccount {
public:
    explicit FakeUserAccount(const QString& fullName) : m_fullName(fullName) { setForTesting(this); }
    ~FakeUserAccount() override { setForTesting(nullptr); }

    QString fullName() override { return m_fullName; }

private:
    QString m_fullName;
};
