#pragma once
#include "platform/Service.h"

#include <QMap>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// The user's private cloud database shared with the companion phone app: one
// container, custom zones and records of text fields. Linux has none: the
// program is never entitled to a container, and every call answers an error.
class CloudRecords : public Service<CloudRecords> {
public:
    static std::unique_ptr<CloudRecords> makeNative();

    enum class Account { available, noAccount, restricted, couldNotDetermine, temporarilyUnavailable };
    struct AccountAnswer {
        std::optional<Account> status;
        QString error;  // why there is no status
    };
    struct Record {
        QString zone;
        QString type;
        QString name;
        QMap<QString, QString> fields;
    };

    // Whether the program is signed to use this container.
    virtual bool entitled(const QString& container) = 0;
    virtual QCoro::Task<AccountAnswer> accountStatus(QString container) = 0;
    // Saves the zone in the private database (again when it exists); the error, or nothing.
    virtual QCoro::Task<std::optional<QString>> saveZone(QString container, QString zone) = 0;
    // Writes every field over the stored record whatever its version, atomically; the error, or nothing.
    virtual QCoro::Task<std::optional<QString>> saveRecord(QString container, Record record) = 0;
};
