/*
 * Turns the state of agents, voice and unread counts into the texts, colours, sizes and marks the
 * dock shows. The functions keep no changing state and draw nothing: a caller passes in the
 * current values and gets the look back, so the same input gives the same result apart from the
 * palette. The voice functions all switch on the same phase, so a new phase has to be handled in
 * each of them. Time is passed in as seconds, with referenceSeconds() supplying the clock for
 * breathingScale().
 */
#include "claudeapp/DockFaces.h"

#include "app/Palette.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtMath>
#include <algorithm>

namespace DockFaces {

// Unread goes before working here, while agentTip() puts working first: an agent at work with two
// unread runs has the unread mark but a tip that says working.
Mark mark(int unread, bool working)
{
    if (unread >= 1) return Mark::unread;
    if (working) return Mark::working;
    return Mark::none;
}

IconMetrics iconMetrics(double size)
{
    // Filled by position, so the order must match the fields of IconMetrics. A size of 50 gives 6,
    // 10, 16, 3.5, 5 and 11.
    return {0.12 * size, 0.2 * size, 0.32 * size, 0.07 * size, 0.1 * size, 0.22 * size};
}

QString badgeText(int unread)
{
    // Keeps the badge to three characters: 99 stays 99, and 100 becomes 99+.
    return unread < 100 ? QString::number(unread) : QStringLiteral("99+");
}

QColor glow(VoiceAgent::Phase phase, const QColor& accent)
{
    QColor c;
    switch (phase) {
    // Returns before the alpha is set below, which would turn transparent into a nearly solid
    // black.
    case VoiceAgent::Phase::idle: return Qt::transparent;
    case VoiceAgent::Phase::listening: c = Palette::system(Palette::System::red); break;
    case VoiceAgent::Phase::thinking: c = Palette::system(Palette::System::purple); break;
    case VoiceAgent::Phase::speaking: c = accent; break;
    }
    c.setAlphaF(0.9f);
    return c;
}

QString agentName(const Agent& agent)
{
    return agent.title();
}

QString agentTip(const Agent& agent, bool working, int unread)
{
    const QString name = agentName(agent);
    if (working) return name + QStringLiteral(": working");
    if (unread >= 1) return QStringLiteral("%1: %2 new").arg(name).arg(unread);
    return agent.summary;
}

QColor agentTint(const Agent& agent)
{
    // An agent without a mission has no kind to look up, so it takes the chat colour.
    if (!agent.mission) return Palette::chat();
    return Palette::colorOfKind(agent.mission->kind);
}

QString teamChatTip(int unread)
{
    if (unread >= 1) return QStringLiteral("Team chat: %1 new. Click again to close").arg(unread);
    return QStringLiteral("Team chat: Mirel, your missions and groups, in one place. Click again to close");
}

double breathingPeriod(VoiceAgent::Phase phase)
{
    switch (phase) {
    case VoiceAgent::Phase::idle: return 0;
    case VoiceAgent::Phase::listening: return 1.2;
    case VoiceAgent::Phase::thinking: return 2.4;
    case VoiceAgent::Phase::speaking: return 1.8;
    }
    return 0;
}

// Swings between 1 and 1.06, starting at 1.03. For speaking, with a period of 1.8 s, it peaks at
// 0.45 s and is back at 1 at 1.35 s. The idle period of 0 gives a fixed 1 and must not reach the
// division.
double breathingScale(VoiceAgent::Phase phase, double seconds)
{
    const double period = breathingPeriod(phase);
    if (period <= 0) return 1;
    return 1 + 0.06 * (0.5 + 0.5 * std::sin(2 * M_PI * seconds / period));
}

double referenceSeconds(qint64 msSinceEpoch)
{
    // Worked out once, on the first call. Times before 2001 give negative seconds.
    static const qint64 reference = QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    return double(msSinceEpoch - reference) / 1000.0;
}

QString voiceTitle(const VoiceInputs& in)
{
    switch (in.phase) {
    case VoiceAgent::Phase::idle: return QStringLiteral("Talk to ") + in.name;
    case VoiceAgent::Phase::listening: return QStringLiteral("Listening…");
    case VoiceAgent::Phase::thinking: return QStringLiteral("Thinking…");
    case VoiceAgent::Phase::speaking: return QStringLiteral("Speaking");
    }
    return {};
}

QString voiceDetail(const VoiceInputs& in)
{
    switch (in.phase) {
    // What was last said stays on show when idle; the hint about holding appears only while there
    // is nothing to show.
    case VoiceAgent::Phase::idle: return in.said.isEmpty() ? QStringLiteral("Hold here, or ") + in.hotkey : in.said;
    case VoiceAgent::Phase::listening: return in.dictating.isEmpty() ? QStringLiteral("say something") : in.dictating;
    case VoiceAgent::Phase::thinking: return in.heard;
    case VoiceAgent::Phase::speaking: return in.said;
    }
    return {};
}

QString voiceTip(const QString& hotkey)
{
    return QStringLiteral("Hold to talk, let go to send. Or hold ") + hotkey + QStringLiteral(" anywhere");
}

QString voiceSymbol(VoiceAgent::Phase phase)
{
    switch (phase) {
    case VoiceAgent::Phase::idle: return QStringLiteral("mic");
    case VoiceAgent::Phase::listening: return QStringLiteral("waveform");
    case VoiceAgent::Phase::thinking: return QStringLiteral("ellipsis");
    case VoiceAgent::Phase::speaking: return QStringLiteral("speaker.wave.2.fill");
    }
    return {};
}

QColor voiceColor(VoiceAgent::Phase phase, const QColor& accent)
{
    switch (phase) {
    case VoiceAgent::Phase::listening: return Palette::system(Palette::System::red);
    case VoiceAgent::Phase::thinking: return Palette::system(Palette::System::purple);
    // Idle takes the accent here, although glow() makes it transparent.
    default: return accent;
    }
}

// The first value is the count, the second whether work is shown. Ostrilla keeps its team chat
// badge even without the chat feature and loses only the working mark, while tavlin loses both.
TabMarks tabMarks(Flavor flavor, int unreadRuns, int teamChatBadge, bool anyWorking)
{
    switch (flavor) {
    case Flavor::tromble: return {unreadRuns, anyWorking};
    case Flavor::ostrilla: return {teamChatBadge, Flavor::ostrillaFeatures().contains(Feature::chat) && anyWorking};
    case Flavor::tavlin: {
        const bool chat = Flavor::tavlinFeatures().contains(Feature::chat);
        return {chat ? unreadRuns : 0, chat && anyWorking};
    }
    }
    return {};
}

bool tabCountsTeamChat(Flavor flavor)
{
    return flavor == Flavor::ostrilla;
}

QString sectionTitle(Flavor flavor)
{
    return flavor == Flavor::tavlin ? QStringLiteral("Runs your Claude") : QStringLiteral("Agents");
}

double gridMaxHeight(std::optional<double> visibleHeight)
{
    // An unknown height gives the same limit as a visible height of 900.
    return visibleHeight ? *visibleHeight - 16 : 884;
}

double gridHeight(double content, double maxHeight)
{
    // The upper limit is applied last, so it wins over the minimum of 60: content of 20 gives 60,
    // but with a limit of 40 it gives 40.
    return std::min(maxHeight, std::max(content, 60.0));
}

qint64 agentTiles(qint64 count, qint64 limit)
{
    // A limit of 5 with 3 agents gives 3, and a negative limit gives 0. The count must not be
    // negative, because std::clamp needs its lower bound to be no greater than the upper one.
    return std::clamp<qint64>(limit, 0, count);
}

}  // namespace DockFaces
