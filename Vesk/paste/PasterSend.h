#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// Several pictures and the words after them, in one sequence into Claude.
namespace PasterSend {

// All pictures at once as files, then the words, into the receiving app;
// pictures one by one when the files show nothing. `done` gets one short text.
// With `ownLine`, words that follow text already in the box start on a new line.
void pastePicturesAndText(const QList<QByteArray>& pictures, const QString& text,
                          std::function<void(const QString&)> done, bool ownLine = false);

// The folder pictures are written to, instead of a new one under the temporary folder.
void setSendFolderForTesting(const QString& folder);

}  // namespace PasterSend
