#pragma once
#include <QList>
#include <QString>
#include <utility>

// The effort words: what is stored and what is shown.
namespace EffortChoices {

using Row = std::pair<QString, QString>;  // stored value (empty: the default), shown word

// The effort picker's six rows, the default first.
const QList<Row>& all();
// The shown word of a stored effort; a word no row holds is shown as it is.
QString label(const QString& effort);
// Two lines of help shown with effort pickers.
QString advice();

}  // namespace EffortChoices
