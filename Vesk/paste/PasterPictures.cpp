#include "paste/PasterPictures.h"

#include "paste/Paster.h"
#include "paste/PasterDelivery.h"
#include "paste/PasterSteps.h"

#include "agents/AgentStore.h"
#include "base/Log.h"
#include "base/Time.h"
#include "paste/ClaudeAppSettings.h"
#include "platform/Defaults.h"
#include "platform/Sounds.h"

#include <QHash>
#include <algorithm>

namespace PasterPictures {
namespace {

constexpr qint64 kSameImageMs = 2000;
constexpr double kRunSeconds = 300;
constexpr int kMostLines = 5;

struct LastImage {
    size_t hash = 0;
    qint64 atMs = 0;
};

std::optional<LastImage>& lastImage()
{
    static std::optional<LastImage> last;
    return last;
}

double nowSeconds()
{
    return double(Time::nowMs()) / 1000.0;
}

}  // namespace

void pasteImageIntoClaude(const QByteArray& png)
{
    const size_t hash = qHash(png);
    const qint64 now = Time::nowMs();
    if (const auto& last = lastImage(); last && last->hash == hash && now - last->atMs < kSameImageMs) {
        Log::line(QStringLiteral("same image again within 2 s: not pasted twice"));
        return;
    }
    lastImage() = LastImage{hash, now};
    const PasterDelivery::Target to = PasterDelivery::target();
    const auto claude = PasterDelivery::claudeApp();
    if (to == PasterDelivery::Target::chat || (to == PasterDelivery::Target::claude && !claude)) {
        AgentStore::shared().requests().attach(AgentStore::shared().agents(), png);
        return;
    }
    if (to == PasterDelivery::Target::clipboard) {
        Clipboard::shared().setContent(PasterSteps::pngContent(png));
        Sounds::shared().play(QStringLiteral("Pop"));
        Log::line(QStringLiteral("copied image to the clipboard"));
        return;
    }
    std::optional<QString> label;
    if (to == PasterDelivery::Target::claude && numberPictures()) label = pictureLabel();
    PasterDelivery::deliver(QStringLiteral("image"), label, PasterSteps::pngContent(png));
}

bool numberPictures()
{
    return Defaults::shared().get(ClaudeAppSettings::numberPictures);
}

int linesBetween()
{
    // As every integer setting: a value of another kind is logged once and the default used.
    return int(std::clamp<qint64>(Defaults::shared().get(ClaudeAppSettings::pictureLines), 0, kMostLines));
}

QString pictureLabel()
{
    Defaults& defaults = Defaults::shared();
    const double now = nowSeconds();
    const double at = defaults.get(ClaudeAppSettings::picturesAt);
    const qint64 number = now - at < kRunSeconds ? defaults.get(ClaudeAppSettings::pictureNumber) + 1 : 1;
    defaults.set(ClaudeAppSettings::pictureNumber, number);
    defaults.set(ClaudeAppSettings::picturesAt, now);
    const QString lines = number != 1 ? QString(linesBetween(), QLatin1Char('\n')) : QString();
    return lines + QStringLiteral("🖼 %1 ").arg(number);
}

void continuePictures(int after)
{
    Defaults& defaults = Defaults::shared();
    defaults.set(ClaudeAppSettings::pictureNumber, qint64(after));
    defaults.set(ClaudeAppSettings::picturesAt, nowSeconds());
}

void forgetLastImageForTesting()
{
    lastImage().reset();
}

}  // namespace PasterPictures
