#pragma once
#include "voice/SayAs.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

// The pronunciation list: the user's pairs in names.json and the spoken forms
// given to people. Every call reads the files again, so an edit applies to the
// next sentence. Safe on any thread.
namespace Pronounce {

QString url();                 // <data>/names.json
QList<SayAs> names();          // the user's usable pairs, in file order
QList<SayAs> all();            // names(), then the people's pairs
// The text for the voice: known names swapped for their spoken forms (whole
// words, any case), and {Name|say} markup replaced by its spoken form.
QString speech(const QString& text, const QList<SayAs>& extra = {});
QStringList vocabulary();      // the written names, for speech recognition
// The text for the screen: {Name|say} markup replaced by its written form.
QString screen(const QString& text);
const QRegularExpression& mark();

// The pairs of a names.json, blank ones included; nothing when the bytes are
// not a JSON array of objects with a string "name" and a string "say".
std::optional<QList<SayAs>> decode(const QByteArray& bytes);
QByteArray encode(const QList<SayAs>& pairs);

}  // namespace Pronounce
