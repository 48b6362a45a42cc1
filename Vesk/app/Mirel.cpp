/*
 * Keeps the persona's name and look in the defaults and draws its avatar. Look indexes pass
 * through clampLook() before they reach the table, so a stored number out of range still gives a
 * look. rename() announces its change through the Notifier, while writeAvatar() must be called for
 * the picture file to follow a new look.
 */
#include "app/Mirel.h"

#include "base/Owner.h"
#include "app/AvatarShape.h"
#include "app/Flavor.h"
#include "base/Log.h"
#include "base/Files.h"
#include "base/Text.h"
#include "base/Time.h"
#include "platform/Defaults.h"
#include "platform/Png.h"

#include <QPainter>

namespace Mirel {

// A stored name that is missing or blank falls back to the built-in one.
QString name()
{
    const QString stored = Text::trimBlanks(Defaults::shared().get(nameKey));
    return stored.isEmpty() ? QStringLiteral("Mirel") : stored;
}

void rename(const QString& newName)
{
    const QString trimmed = newName.trimmed();
    // Compared with name(), so typing the built-in name while none is stored changes nothing and
    // sends no signal.
    if (trimmed.isEmpty() || trimmed == name()) return;
    Defaults& defaults = Defaults::shared();
    defaults.set(nameKey, Text::graphemeCut(trimmed, nameLimit));
    defaults.set(updatedKey, double(Time::now().toMSecsSinceEpoch()) / 1000.0);
    // Sent after both values are stored, so a listener that calls name() gets the new one.
    Q_EMIT Notifier::shared().toolsChanged();
    Q_EMIT Notifier::shared().renamed();
}

const QList<Look>& looks()
{
    // The stored look is a position in this list, so reordering entries would change the look
    // users have chosen.
    static const QList<Look> table{
        {QStringLiteral("sparkles"), Palette::System::indigo},
        {QStringLiteral("leaf.fill"), Palette::System::green},
        {QStringLiteral("star.fill"), Palette::System::pink},
        {QStringLiteral("moon.stars.fill"), Palette::System::purple},
    };
    return table;
}

// Takes 64 bits and narrows only after bounding; with four looks, -1 gives 0 and 9 gives 3.
int clampLook(qint64 index)
{
    return int(qBound<qint64>(0, index, looks().size() - 1));
}

int lookIndex()
{
    return clampLook(Defaults::shared().get(lookKey));
}

Look look()
{
    return looks().at(lookIndex());
}

QString avatarFile()
{
    return Flavor::data() + QStringLiteral("/mirel/avatar.png");
}

QImage avatar(int index)
{
    const int clamped = clampLook(index);
    // Pixels, not points: the picture is the same whatever screen draws it.
    QImage image(avatarSide, avatarSide, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    // The file goes to the phone and other windows, so it keeps the light form of the colour.
    image.fill(looks().at(clamped).color(Palette::Tone::light));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(AvatarShape{clamped}.path(QRectF(0, 0, avatarSide, avatarSide)));
    // Ends painting before the image is handed out.
    painter.end();
    return image;
}

// False means no new file was put in place, either because encoding gave nothing or because the
// write failed; only the latter is logged.
bool writeAvatar()
{
    const QByteArray png = Png::encode(avatar(lookIndex()));
    if (png.isEmpty()) return false;
    QString error;
    if (!Files::writeAtomic(avatarFile(), png, Files::Public, &error)) {
        Log::line(QStringLiteral("mirel: avatar not written: ") + error);
        return false;
    }
    return true;
}

Notifier& Notifier::shared()
{
    return Owner::current().get<Notifier>([] { return new Notifier(); });
}

}  // namespace Mirel
