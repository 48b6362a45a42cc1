#pragma once
#include "platform/CloudRecords.h"

#include <QList>
#include <QStringList>

// A cloud database in memory with the same contract: the test sets the
// entitlement and the account, and scripts failures; saved records are kept.
class FakeCloudRecords final : public CloudRecords {
public:
    FakeCloudRecords() { setForTesting(this); }
    ~FakeCloudRecords() override { setForTesting(nullptr); }

    bool entitled(const QString& container) override { return entitledTo.contains(container); }
    QCoro::Task<AccountAnswer> accountStatus(QString container) override
    {
        asked << container;
        co_return account;
    }
    QCoro::Task<std::optional<QString>> saveZone(QString, QString zone) override
    {
        zones << zone;
        co_return zoneErrors.isEmpty() ? std::nullopt : zoneErrors.takeFirst();
    }
    QCoro::Task<std::optional<QString>> saveRecord(QString, Record record) override
    {
        if (!recordErrors.isEmpty()) {
            if (const std::optional<QString> error = recordErrors.takeFirst()) co_return error;
        }
        records << record;
        co_return std::nullopt;
    }

    QStringList entitledTo;
    AccountAnswer account{Account::available, {}};
    QList<std::optional<QString>> zoneErrors;    // one per save, in turn
    QList<std::optional<QString>> recordErrors;  // one per save, in turn
    QStringList asked;
    QStringList zones;
    QList<Record> records;
};
