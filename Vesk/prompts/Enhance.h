#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class EnhanceModel;

// The Enhance panel's shared model and the work around it that needs no
// window: the picture sheet, the words that go after the pictures, sending
// and copying. The window itself (open, and the send that hides it) lives in
// prompts/view/EnhanceWindow.
namespace Enhance {

// The one model of the process, made on first use.
EnhanceModel& model();

// All pictures stacked under numbered 44-point bands, on a canvas as wide as
// the widest picture but at most 1600, pictures never enlarged; PNG data, or
// nothing when no picture decodes.
std::optional<QByteArray> sheet(const QList<QByteArray>& pngs);

// The text, then one "🖼 n note" label per note, `lines` newlines between the
// labels (a space when 0), the two parts apart by a blank line.
QString sendText(const QString& text, const QStringList& notes, int lines);

// Pastes the prompt (else the ask) and every picture into Claude, brought
// forward first; `hide` runs first when there is something to send. The model
// keeps the ask, the prompt and the pictures until the words are seen landing
// in Claude's box, and is emptied then; when they are not (Claude not running,
// the permission missing, nothing changed in the box) they stay, and
// `showAgain` runs so the user sees them.
void send(EnhanceModel& model, const std::function<void()>& hide, const std::function<void()>& showAgain = {});

// The prompt on the clipboard as it stands, and the "Pop" sound.
void copy(const EnhanceModel& model);

}  // namespace Enhance
