#pragma once
#include <QString>
#include <QtGlobal>

// The held keys that start a screen capture, as the settings store them: the
// highlighter watches for them, and the panels that ask the user to hold them
// name them, from this one reading.
namespace CaptureKeys {

// A stored value that names none of the four modifier keys (a negative one
// included) counts as absent: the default keys.
quint64 from(qint64 stored);
// The keys stored now.
quint64 stored();
// The keys as the settings' picker names them, else as a shortcut writes them.
QString label(quint64 flags);

}  // namespace CaptureKeys
