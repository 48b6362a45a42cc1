#include "platform/DesktopApps.h"

#include "base/Files.h"

#include <QProcess>

namespace {

class NativeDesktopApps final : public DesktopApps {
public:
    bool launch(const QString& desktopFile) override
    {
        const auto bytes = Files::read(desktopFile);
        if (!bytes) return false;
        const QStringList words = command(*bytes);
        if (words.isEmpty()) return false;
        return QProcess::startDetached(words.first(), words.mid(1));
    }
};

}  // namespace

std::unique_ptr<DesktopApps> DesktopApps::makeNative() { return std::make_unique<NativeDesktopApps>(); }
