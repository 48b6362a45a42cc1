/*
 * Derives the Enhance panel's state and texts from plain values, without keeping any state. The
 * model overload of face() only unpacks an EnhanceModel and passes its values on, so the rules can
 * be exercised without a model. The small text functions share the picture numbering, which starts
 * at 1.
 */
#include "prompts/EnhanceContent.h"

#include "base/Text.h"
#include "prompts/EnhanceModel.h"

namespace EnhanceContent {

Face face(const QString& draft, const QString& result, bool working, const std::optional<QString>& problem, int shots)
{
    Face f;
    const bool ask = !draft.trimmed().isEmpty();
    // The result is tested as it stands: a result of spaces still enables Copy.
    f.enhance = !working && ask;
    f.copy = !result.isEmpty();
    // A picture alone is enough to send, though not to enhance: with an empty ask and one shot,
    // `send` is true and `enhance` false.
    f.send = !working && (!result.isEmpty() || ask || shots > 0);
    f.sendTip = result.isEmpty() ? QStringLiteral("Sends your ask as you wrote it, with the pictures")
                                 : QStringLiteral("Sends the enhanced prompt, with the pictures");
    // The order sets the precedence: working hides everything else, and an existing result hides a
    // problem. While working, overText stays empty.
    if (working) f.over = Over::working;
    else if (!result.isEmpty()) f.over = Over::nothing;
    else if (problem && !problem->isEmpty()) f.over = Over::problem, f.overText = *problem;
    else f.over = Over::placeholder, f.overText = resultPlaceholder();
    f.hint = shots == 0;
    return f;
}

Face face(const EnhanceModel& model)
{
    return face(model.draft(), model.result(), model.working(), model.problem(), int(model.shots().size()));
}

QString title() { return QStringLiteral("Enhance"); }
QString picturesTitle() { return QStringLiteral("Pictures"); }
QString askTitle() { return QStringLiteral("Your ask"); }
QString resultTitle() { return QStringLiteral("Enhanced"); }
QString askPlaceholder() { return QStringLiteral("Write it rough: what you want, and anything Claude should know."); }
QString resultPlaceholder()
{
    return QStringLiteral("Your Claude rewrites it here: the goal, the context, the constraints, what done looks like. "
                          "In your words, nothing made up. You can edit it.");
}
QString shortcutHint() { return QStringLiteral("Ctrl+Return"); }
QString enhanceLabel() { return QStringLiteral("Enhance"); }
QString copyLabel() { return QStringLiteral("Copy"); }
QString sendLabel() { return QStringLiteral("Send to Claude"); }
QString closeHint() { return QStringLiteral("Click anywhere or press Esc to close"); }

QString hint(const QString& keysLabel)
{
    return QStringLiteral("Hold %1 and draw while this is open: each picture lands here as 🖼 1, 🖼 2, with a box for a note on it.")
        .arg(keysLabel);
}

// The same mark is written out separately in Enhance::sheet(), Enhance::sendText() and
// EnhanceModel::request(); change them together, or the numbers on screen and in the prompt no
// longer look alike.
QString badge(int n) { return QStringLiteral("🖼 ") + QString::number(n); }
QString showBig(int n) { return QStringLiteral("Show 🖼 %1 big").arg(n); }
QString removeTip(int n) { return QStringLiteral("Remove 🖼 %1").arg(n); }
QString notePlaceholder(int n) { return QStringLiteral("Note on 🖼 %1 (optional)").arg(n); }

QString previewLabel(int n, const QString& note)
{
    QString label = badge(n);
    if (!note.isEmpty()) label += QStringLiteral(": ") + Text::graphemeCut(note, kPreviewChars);
    return label;
}

QString elapsed(const QDateTime& since, const QDateTime& now)
{
    // Division drops the fraction, so 3999 ms reads "3s". If the clock is set back, the difference
    // turns negative and 0 is shown.
    const qint64 seconds = std::max<qint64>(0, since.msecsTo(now) / 1000);
    return QString::number(seconds) + QStringLiteral("s · Thinking");
}

}  // namespace EnhanceContent
