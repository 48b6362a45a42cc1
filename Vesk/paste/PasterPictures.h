#pragma once
#include <QByteArray>
#include <QString>

// One picture's route, and the numbers pictures get in Claude.
namespace PasterPictures {

// A picture (PNG bytes): numbered into Claude, to the program's chat, to the
// app in front or onto the clipboard, as the target says. The same picture
// within 2 s is dropped.
void pasteImageIntoClaude(const QByteArray& png);
// "screenshots.number", on unless stored off.
bool numberPictures();
// "screenshots.lines" clamped to 0…5: newlines before every label but a run's first.
int linesBetween();
// The next "🖼 n " label; the numbering runs on while labels come within 300 s.
QString pictureLabel();
// The next label within 300 s is number `after` + 1.
void continuePictures(int after);

void forgetLastImageForTesting();

}  // namespace PasterPictures
