#pragma once
#include <QString>

// What the program needs on this computer before it can run Claude.
namespace Setup {

// Whether an executable file of that name lies in one of the folders of `path`
// (colon-separated; the children's PATH when not given).
bool found(const QString& name);
bool found(const QString& name, const QString& path);

}  // namespace Setup
