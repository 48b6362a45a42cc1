#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// Several pictures and the words after them, in one sequence into Claude.
namespace PasterSend {

struct Options {
    bool ownLine = false;  // words that follow text already in the box start on a new line
    bool forward = false;  // Claude is brought forward even when it reads as in front
};

// All pictures at once as files, then the words, into the receiving app;
// pictures one by one when the files show nothing. `done` gets one short text.
void pastePicturesAndText(const QList<QByteArray>& pictures, const QString& text,
                          std::function<void(const QString&)> done, Options options = {});

// The folder pictures are written to, instead of a new one under the temporary folder.
void setSendFolderForTesting(const QString& folder);

}  // namespace PasterSend
