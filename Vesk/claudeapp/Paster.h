#pragma once
#include <QString>

// Hands a text back to Claude. Until the paste targets exist, the text goes on
// the clipboard.
namespace Paster {

void pasteIntoClaude(const QString& text);

}  // namespace Paster
