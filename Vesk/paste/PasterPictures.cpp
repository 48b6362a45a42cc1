/*
 * Decides where one picture goes and, for Claude, puts a numbered label before it.
 * pasteImageIntoClaude() drops a quick repeat, asks PasterApps for the target and then hands the
 * bytes to the agents' requests, the clipboard or PasterDelivery. The run of numbers lives in two
 * Defaults entries, the last number and its time, which pictureLabel() and continuePictures() both
 * write; the repeat check keeps its own state in a static.
 */
#include "paste/PasterPictures.h"

#include "paste/PasterApps.h"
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
    // A dropped repeat does not renew the time, so the window counts from the last picture let
    // through: the same bytes at 0, 1.5 and 2.5 s are delivered, dropped and delivered.
    if (const auto& last = lastImage(); last && last->hash == hash && now - last->atMs < kSameImageMs) {
        Log::line(QStringLiteral("same image again within 2 s: not pasted twice"));
        return;
    }
    lastImage() = LastImage{hash, now};
    const PasterApps::Target to = PasterApps::target();
    const auto claude = PasterApps::claudeApp();
    // A claude target without a Claude app goes to the chat as well.
    if (to == PasterApps::Target::chat || (to == PasterApps::Target::claude && !claude)) {
        AgentStore::shared().requests().attach(AgentStore::shared().agents(), png);
        return;
    }
    if (to == PasterApps::Target::clipboard) {
        Clipboard::shared().setContent(PasterSteps::pngContent(png));
        Sounds::shared().play(QStringLiteral("Pop"));
        Log::line(QStringLiteral("copied image to the clipboard"));
        return;
    }
    std::optional<QString> label;
    // The label is drawn only once the route is settled, since pictureLabel() uses up a number.
    if (to == PasterApps::Target::claude && numberPictures()) label = pictureLabel();
    PasterDelivery::deliver(QStringLiteral("image"), label, PasterSteps::pngContent(png));
}

bool numberPictures()
{
    return Defaults::shared().get(ClaudeAppSettings::numberPictures);
}

int linesBetween()
{
    const auto value = Defaults::shared().value(ClaudeAppSettings::pictureLines.key());
    if (!value) return int(ClaudeAppSettings::pictureLines.fallback);
    qint64 lines = 0;
    switch (value->kind) {
    case Defaults::Kind::integer: lines = value->value.toInteger(); break;
    // Clamped while still a double, because converting one outside the range of qint64 is
    // undefined; 1e300 becomes 6 here and 5 below, and 2.9 becomes 2.
    case Defaults::Kind::real: lines = qint64(std::clamp(value->value.toDouble(), -1.0, double(kMostLines + 1))); break;
    case Defaults::Kind::boolean: lines = value->value.toBool() ? 1 : 0; break;
    case Defaults::Kind::text: lines = value->value.toString().trimmed().toLongLong(); break;  // no number: 0
    default: break;
    }
    lines = std::clamp<qint64>(lines, 0, kMostLines);
    // A value of another kind keeps its integer reading (text that is no number reads as
    // 0), unlike other integer keys; it is said once per value, so a hand edit is seen.
    static QString said;
    const QString seen = value->kind == Defaults::Kind::integer
        ? QString()
        : QString::number(int(value->kind)) + QLatin1Char(':') + value->value.toVariant().toString();
    if (!seen.isEmpty() && seen != said)
        Log::line(QStringLiteral("settings: %1 in %2 is not of kind integer; read as %3")
                      .arg(ClaudeAppSettings::pictureLines.key(), Defaults::shared().path(), QString::number(lines)));
    // An integer clears this, so a later return to the odd value is logged again.
    said = seen;
    return int(lines);
}

QString pictureLabel()
{
    Defaults& defaults = Defaults::shared();
    const double now = nowSeconds();
    const double at = defaults.get(ClaudeAppSettings::picturesAt);
    // Each label renews the time, so labels at 0, 200 and 400 s get 1, 2 and 3, while one at 700
    // s, exactly 300 s on, starts again at 1.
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
