#pragma once
#include <QString>

// The user's base folders as the desktop names them: $XDG_CONFIG_HOME and
// $XDG_CACHE_HOME where set to an absolute path, else ~/.config and ~/.cache. The
// data folder shared with the engine is not among them: it stays where the engine
// looks (Flavor::data).
namespace XdgFolders {

QString config();
QString cache();
// ~/.config, where this program kept its settings whatever $XDG_CONFIG_HOME said:
// read where the new place has nothing yet.
QString formerConfig();

}  // namespace XdgFolders
