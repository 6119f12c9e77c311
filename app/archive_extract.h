// Unpacks a downloaded update archive (zip) into a folder, refusing whatever could land outside
// it or lies about itself.
#pragma once

#include "platform/base/cstring.h"

namespace app {

struct ExtractStats {
  int extracted = 0;      // files and directories made
  int refused = 0;        // entries skipped: unsafe name, link, encrypted, unknown method, bad data, no space
  bool diskFull = false;  // the entries would not fit on the folder's file system, or a write found it full
};

// Extracts every acceptable entry of the zip archive `archivePath` under `folder` (made when
// missing). Entries are refused one by one, the others go on. False when the archive cannot be
// opened as a zip, or when its entries together would not fit on the folder's file system
// (nothing is extracted then; `diskFull` tells the two apart).
bool ExtractArchive(const CString& archivePath, const CString& folder, ExtractStats* stats = nullptr);

}  // namespace app
