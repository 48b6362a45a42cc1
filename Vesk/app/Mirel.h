#pragma once
#include "app/Palette.h"
#include "platform/SettingKey.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

// The assistant persona's identity: its name, its look (a symbol and a colour)
// and the avatar picture drawn from the look. Nothing is held in memory: the
// name and look come from the settings at every use.
namespace Mirel {

struct Look {
    QString symbol;
    Palette::System colour;
    QColor color(Palette::Tone tone = Palette::tone()) const { return Palette::system(colour, tone); }
};

inline const SettingKey<QString> nameKey{"mirel.name", {}};
inline const SettingKey<qint64> lookKey{"mirel.look", 0};
// When the name or the look last changed, in seconds since 1970.
inline const SettingKey<double> updatedKey{"mirel.updated", 0};

// The stored "mirel.name" trimmed of spaces and tabs; "Mirel" when absent or empty.
QString name();
// Renames the persona: trims the text, ignores an empty or unchanged name,
// keeps the first 32 characters, stamps "mirel.updated" and tells the parts
// that speak as the persona (Notifier).
void rename(const QString& newName);
constexpr int nameLimit = 32;

// The four looks, in their fixed order.
const QList<Look>& looks();
// A stored look index brought into the table (below 0 gives 0, above 3 gives 3).
int clampLook(qint64 index);
// The stored "mirel.look" (0 when absent), clamped.
int lookIndex();
Look look();

// "<data>/mirel/avatar.png".
QString avatarFile();
// The avatar of a look: the look's colour with its outline in white, 512 × 512 pixels.
QImage avatar(int look);
constexpr int avatarSide = 512;
// Draws the current look and writes avatarFile(). Whoever changes the look
// stores "mirel.look" and "mirel.updated" first, then calls this. Returns
// whether the file was written; failures leave the old file in place.
bool writeAvatar();

// What a rename tells the rest of the program. The Telegram bridge, the phone
// call service and the voice agent connect to it: on toolsChanged() they drop
// their live engine sessions (when idle) so the next one starts under the new
// name; on renamed() the Telegram bridge renames its bot.
class Notifier : public QObject {
    Q_OBJECT
public:
    static Notifier& shared();
    using QObject::QObject;

Q_SIGNALS:
    void toolsChanged();
    void renamed();
};

}  // namespace Mirel
