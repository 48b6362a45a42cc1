/*
 * Replaces the clipboard's text with the given one and logs that it did.
 */
#include "claudeapp/Paster.h"

#include "base/Log.h"
#include "platform/Clipboard.h"

namespace Paster {

void pasteIntoClaude(const QString& text)
{
    Clipboard::shared().setText(text);
    Log::line(QStringLiteral("copied text to the clipboard"));
}

}  // namespace Paster
