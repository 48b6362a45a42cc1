#pragma once
#include "calls/AgentCall.h"
#include "calls/ScreenShare.h"

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>
#include <optional>

// What the call bar shows, as plain functions of the call's fields.
namespace CallBarModel {

constexpr int gap = 8;

// The tile grid for n tiles.
struct Grid {
    int columns = 2;
    int rows = 1;
    int tileHeight = 190;
    int regionHeight = 206;
    int avatar = 88;
    bool operator==(const Grid&) const = default;
};
Grid grid(int n);
// Each tile's place in a region `width` wide; a short last row is centred.
QList<QRect> tiles(int n, int width);

QString phaseWord(AgentCall::Phase phase);
// The words line under the header.
QString line(AgentCall::Phase phase, const QString& heard, const QString& said);
// Minutes and seconds from `started`, never below "0:00", minutes past an hour not folded.
QString elapsed(const QDateTime& started, const QDateTime& now);
// The speech and model line. `kokoroLabel`: the Kokoro voice's label when Kokoro is installed.
QString stack(bool screen, bool camera, const QString& model, const std::optional<QString>& effort,
              const std::optional<QString>& kokoroLabel);
// The same from the call, the store and the installed voices.
QString stackNow(const AgentCall& call, const std::optional<QString>& kokoroVoice);
// A speaking level from a player's average power in dB: −50 dB and below 0, 0 dB 1.
float level(double averagePowerDb);

// The screen button's tooltip.
QString screenTip(bool screen, const ScreenShare::Target& target);

struct ShareEntry {
    enum class Kind { display, window, stop, separator };
    Kind kind = Kind::display;
    QString title;   // as the menu shows it
    QString symbol;
    ScreenShare::Target target;  // whole title kept
};
constexpr int menuWindows = 14;
constexpr int menuTitle = 48;
QList<ShareEntry> shareEntries(const QList<ScreenShare::WindowInfo>& windows, bool sharing);

}  // namespace CallBarModel
