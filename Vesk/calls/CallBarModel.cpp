/*
 * Works out what the call bar shows from plain values: the tile layout, the status texts, the
 * speaking level and the share menu. Apart from stackNow(), which gathers the call's fields, the
 * effort setting and the installed voice for stack(), the functions depend on their arguments
 * alone. tiles() takes its columns and heights from grid(), so the region's height and the tiles'
 * places agree.
 */
#include "calls/CallBarModel.h"

#include "agents/RoleSettings.h"
#include "agents/ModelChoices.h"
#include "base/Text.h"
#include "voice/Kokoro.h"

#include <QFileInfo>
#include <algorithm>

namespace CallBarModel {

Grid grid(int n)
{
    Grid g;
    // Up to 4 tiles stand in two columns, 5 to 9 in three, 10 or more in four.
    g.columns = n < 5 ? 2 : n < 10 ? 3 : 4;
    // Division rounded up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows. With no tiles there is
    // still one row.
    g.rows = (std::max(n, 1) + g.columns - 1) / g.columns;
    g.tileHeight = g.rows < 3 ? 190 : g.rows == 3 ? 150 : 120;
    // One gap above, one below and one between rows: 3 rows of 150 take 450 + 4 * 8 = 482.
    g.regionHeight = g.rows * g.tileHeight + (g.rows + 1) * gap;
    // Leaves 70 of the tile's height free, up to the cap: 150 gives 80, while 190 would give 120
    // and is held at 88.
    g.avatar = std::min(g.tileHeight - 70, 88);
    return g;
}

QList<QRect> tiles(int n, int width)
{
    const Grid g = grid(n);
    const int w = (width - (g.columns + 1) * gap) / g.columns;
    QList<QRect> rects;
    for (int k = 0; k < g.rows; ++k) {
        const int first = k * g.columns;
        // Only the last row can be short: with 7 tiles in 3 columns, row 2 starts at 6 and holds
        // min(9, 7) - 6 = 1. With no tiles the count is 0 and the list stays empty.
        const int count = std::min((k + 1) * g.columns, n) - first;
        const int rowWidth = count * w + (count - 1) * gap;
        // In a region 400 wide with two columns a tile is 188 wide, so a lone last tile starts at
        // 106.
        const int x0 = (width - rowWidth) / 2;
        const int y = gap + k * (g.tileHeight + gap);
        for (int i = 0; i < count; ++i) rects << QRect(x0 + i * (w + gap), y, w, g.tileHeight);
    }
    return rects;
}

QString phaseWord(AgentCall::Phase phase)
{
    switch (phase) {
    case AgentCall::Phase::idle: return QStringLiteral("connecting");
    case AgentCall::Phase::listening: return QStringLiteral("listening");
    case AgentCall::Phase::thinking: return QStringLiteral("thinking");
    case AgentCall::Phase::speaking: return QStringLiteral("speaking");
    }
    return {};
}

QString line(AgentCall::Phase phase, const QString& heard, const QString& said)
{
    switch (phase) {
    case AgentCall::Phase::idle: return QStringLiteral("One moment…");
    case AgentCall::Phase::listening:
        return heard.isEmpty() ? QStringLiteral("Say something. It sends when you pause.") : heard;
    case AgentCall::Phase::thinking: return heard;
    case AgentCall::Phase::speaking: return said;
    }
    return {};
}

QString elapsed(const QDateTime& started, const QDateTime& now)
{
    // A clock set back during the call shows as zero. 3725 seconds read "62:05".
    const qint64 s = std::max<qint64>(0, started.msecsTo(now) / 1000);
    return QString::asprintf("%d:%02d", int(s / 60), int(s % 60));
}

QString stack(bool screen, bool camera, const QString& model, const std::optional<QString>& effort,
              const std::optional<QString>& kokoroLabel)
{
    QString voice = QStringLiteral("system voice");
    if (kokoroLabel) {
        voice = QStringLiteral("Kokoro ");
        // Only the first non-empty part of the label is used: "A, B" becomes "Kokoro A".
        for (const QString& part : kokoroLabel->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            voice += part.trimmed();
            break;
        }
    }
    QString media;
    // The screen wins when both are on, so only one kind of picture is named.
    if (screen) media = QStringLiteral("Screen: a screenshot with each turn · ");
    else if (camera) media = QStringLiteral("Video: a photo from your camera with each turn · ");
    return media + QStringLiteral("Speech recognition, on this computer · ") + ModelChoices::pretty(model)
           + QLatin1Char(' ') + effort.value_or(QStringLiteral("low")) + QStringLiteral(" · ") + voice;
}

QString stackNow(const AgentCall& call, const std::optional<QString>& kokoroVoice)
{
    std::optional<QString> label;
    // The model file on disk decides whether Kokoro is named; without it the line says "system
    // voice".
    if (QFileInfo::exists(Kokoro::home() + QStringLiteral("/model.onnx")))
        label = Kokoro::label(kokoroVoice.value_or(QStringLiteral("af_heart")));
    return stack(call.screen(), call.camera(), call.model(), RoleSettings::shared().effort(QStringLiteral("voice")), label);
}

float level(double averagePowerDb)
{
    // Linear between the two ends: -25 dB gives 0.5.
    return float(std::clamp((averagePowerDb + 50.0) / 50.0, 0.0, 1.0));
}

QString screenTip(bool screen, const ScreenShare::Target& target)
{
    return screen ? QStringLiteral("Sharing ") + target.name() : QStringLiteral("Share your screen or a window");
}

QList<ShareEntry> shareEntries(const QList<ScreenShare::WindowInfo>& windows, bool sharing)
{
    using Kind = ShareEntry::Kind;
    QList<ShareEntry> entries{{Kind::display, QStringLiteral("Entire Screen"), QStringLiteral("desktopcomputer"),
                               ScreenShare::Target::display()}};
    if (!windows.isEmpty()) entries << ShareEntry{Kind::separator, {}, {}, {}};
    // The cap leaves out windows past menuWindows in the order given. Only the visible title is
    // cut; the target gets it whole.
    for (qsizetype i = 0; i < std::min<qsizetype>(windows.size(), menuWindows); ++i) {
        const ScreenShare::WindowInfo& w = windows.at(i);
        entries << ShareEntry{Kind::window, w.app + QStringLiteral(": ") + Text::graphemeCut(w.title, menuTitle),
                              QStringLiteral("macwindow"), ScreenShare::Target::of(w.id, w.title)};
    }
    if (sharing) {
        entries << ShareEntry{Kind::separator, {}, {}, {}};
        entries << ShareEntry{Kind::stop, QStringLiteral("Stop Sharing"), QStringLiteral("xmark"), {}};
    }
    return entries;
}

}  // namespace CallBarModel
