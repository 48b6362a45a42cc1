#pragma once
#include <QString>

// The assistant persona's identity.
namespace Mirel {

// The stored "mirel.name" trimmed of spaces and tabs; "Mirel" when absent or empty.
QString name();

}  // namespace Mirel
