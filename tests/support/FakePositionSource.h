#pragma once
#include "platform/PositionSource.h"

// Stands in for the location service for the life of the object: counts the
// fixes and authorizations asked for; the test sends fixes, failures and
// authorization changes as the service would.
class FakePositionSource final : public PositionSource {
public:
    explicit FakePositionSource(Authorization authorization = Authorization::always) : m_authorization(authorization)
    {
        setForTesting(this);
    }
    ~FakePositionSource() override { setForTesting(nullptr); }

    int fixesAsked = 0;
    int authorizationsAsked = 0;
    int settingsOpened = 0;

    Authorization authorization() override { return m_authorization; }
    void requestFix() override { ++fixesAsked; }
    void requestAuthorization() override { ++authorizationsAsked; }
    bool openSettings() override
    {
        ++settingsOpened;
        return true;
    }

    void send(const QList<Fix>& fixes) { Q_EMIT updated(fixes); }
    void fail(const QString& description) { Q_EMIT failed(description); }
    // The user or the desktop changed the authorization.
    void authorize(Authorization authorization)
    {
        m_authorization = authorization;
        Q_EMIT authorizationChanged();
    }

private:
    Authorization m_authorization;
};
