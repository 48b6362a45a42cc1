#pragma once
#include <QString>

namespace AppName {
// "CFBundleName" of the application when it is text, else the edition's name.
QString shown();
}
