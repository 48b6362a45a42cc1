#include "platform/ComputerName.h"

#include "base/Files.h"

#include <QSysInfo>

namespace {

class LinuxComputerName final : public ComputerName {
public:
    QString shown() override
    {
        if (const auto info = Files::read(QStringLiteral("/etc/machine-info"))) {
            const QString pretty = prettyIn(QString::fromUtf8(*info));
            if (!pretty.isEmpty()) return pretty;
        }
        return QSysInfo::machineHostName();
    }
};

}  // namespace

std::unique_ptr<ComputerName> ComputerName::makeNative()
{
    return std::make_unique<LinuxComputerName>();
}
