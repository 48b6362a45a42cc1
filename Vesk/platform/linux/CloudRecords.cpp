#include "platform/CloudRecords.h"

namespace {

// No cloud database on this system: nothing is entitled, and nothing is stored.
class NoCloudRecords final : public CloudRecords {
public:
    bool entitled(const QString&) override { return false; }
    QCoro::Task<AccountAnswer> accountStatus(QString) override { co_return AccountAnswer{std::nullopt, unavailable()}; }
    QCoro::Task<std::optional<QString>> saveZone(QString, QString) override { co_return unavailable(); }
    QCoro::Task<std::optional<QString>> saveRecord(QString, Record) override { co_return unavailable(); }

private:
    static QString unavailable() { return QStringLiteral("iCloud isn't available on this computer"); }
};

}  // namespace

std::unique_ptr<CloudRecords> CloudRecords::makeNative() { return std::make_unique<NoCloudRecords>(); }
