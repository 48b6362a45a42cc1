#pragma once
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;
class StatusModel;
class StatusReader;

// Opens live status panels, and draws one transcript's panel into a picture.
namespace StatusWindows {

// One more floating panel that follows the session in front in the Claude app:
// a tool window above the others that never takes the focus, on every
// workspace where the window manager allows it, placed 24 points further right
// and down for each panel already open. Closing it stops its model.
QWidget* newSticky();

// The panels open now, oldest first.
QList<QWidget*> panels();
int openCount();

// Where the top-left corner of a panel goes when `n` are already open.
QPoint placement(const QRect& available, int n);

// Reads the transcript once, draws its panel 300 points wide at the height it
// needs into a PNG at `to` (written whole or not at all), and prints the
// one-line summary on standard output.
void render(const QString& transcript, const QString& to);
// The title of a drawn transcript's panel: its file name's first 8 characters,
// without the extension, and "…".
QString titleFor(const QString& transcript);
// "steps this turn: 3 rows, 1 done; ask: …" or "task list: …".
QString summary(const StatusReader& reader, const StatusModel& model);

}  // namespace StatusWindows
