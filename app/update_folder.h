// The per-user folder that downloaded update archives and their installers go to.
#pragma once

#include "platform/base/cstring.h"

namespace app {

// "$XDG_DATA_HOME/Velmora Quillon Files/" (XDG_DATA_HOME defaults to ~/.local/share), ending in
// "/"; empty when no home folder can be found.
CString GetUpdateFolder();
// The folder archives are downloaded to and extracted in: the update folder's "temp/".
CString GetWorkFolder();
// Makes `path` and every missing parent (mode 0700); true when it is a directory afterwards.
bool EnsureDirectoryTree(const CString& path);

}  // namespace app
