#pragma once
#include "agents/Agent.h"
#include "app/Flavor.h"
#include "voice/VoiceAgent.h"

#include <QColor>
#include <QString>

// What the dock's tiles show, as texts and numbers without drawing: the tab's
// icon and its marks, the agent and team chat tiles, the breathing pulse and
// the voice tile.
namespace DockFaces {

// The mark over a tile's corner: an unread count hides the working mark.
enum class Mark { none, unread, working };
Mark mark(int unread, bool working);

// The tab icon's measures at a side of `size` points.
struct IconMetrics {
    double shadowRadius;
    double badgeFont;
    double badgeMinimum;  // width and height
    double badgeInset;    // horizontal
    double dotInset;
    double cornerRadius;  // of the stand-in when there is no icon
};
IconMetrics iconMetrics(double size);
QString badgeText(int unread);  // "7", "99", "99+"
inline const QString badgeTip = QStringLiteral("New results");
inline const QColor badgeColor = QColor::fromRgbF(1.0f, 0.23f, 0.19f);
// The glow under the tab icon by the voice phase; clear while idle.
QColor glow(VoiceAgent::Phase phase, const QColor& accent);

// Agent tiles.
QString agentName(const Agent& agent);
QString agentTip(const Agent& agent, bool working, int unread);
QColor agentTint(const Agent& agent);
inline const QString teamChatLabel = QStringLiteral("Team chat");
inline const QString teamChatSymbol = QStringLiteral("bubble.left.and.bubble.right.fill");
QString teamChatTip(int unread);

// The breathing pulse: a scale between 1.00 and 1.06 at `seconds` since
// 1 January 2001; exactly 1 while idle.
double breathingPeriod(VoiceAgent::Phase phase);  // 0 while idle
double breathingScale(VoiceAgent::Phase phase, double seconds);
// Seconds since 1 January 2001 (UTC) for a moment.
double referenceSeconds(qint64 msSinceEpoch);

// The voice tile.
struct VoiceInputs {
    VoiceAgent::Phase phase = VoiceAgent::Phase::idle;
    QString name;       // the assistant's
    QString said;       // the voice agent's last answer
    QString heard;      // the voice agent's question
    QString dictating;  // the words recognised so far
    QString hotkey;     // the talk key's label
};
QString voiceTitle(const VoiceInputs& in);
QString voiceDetail(const VoiceInputs& in);
QString voiceTip(const QString& hotkey);
QString voiceSymbol(VoiceAgent::Phase phase);
QColor voiceColor(VoiceAgent::Phase phase, const QColor& accent);

// The tab's count and working mark by edition.
struct TabMarks {
    int unread = 0;
    bool working = false;
};
TabMarks tabMarks(Flavor flavor, int unreadRuns, int teamChatBadge, bool anyWorking);
// Whether the edition's tab counts team chat's badge (else the badge is not derived for it).
bool tabCountsTeamChat(Flavor flavor);
// "Agents", or "Runs your Claude" in edition tavlin.
QString sectionTitle(Flavor flavor);
// The grid's height: its content's, at least 60 and at most the visible height less 16 (884 without a screen).
double gridMaxHeight(std::optional<double> visibleHeight);
double gridHeight(double content, double maxHeight);
// How many agent tiles show of `count`.
qint64 agentTiles(qint64 count, qint64 limit);

}  // namespace DockFaces
