// Feeds arbitrary bytes to ExtractArchive as a downloaded archive. Beyond the sanitizers, a run
// fails when anything appears outside the work folder or a link appears inside it.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/archive_extract.h"

namespace {

namespace fs = std::filesystem;

// The folder of every run, made once and removed at exit. Plain characters: a string would be
// destroyed before the exit handler that removes the folder runs.
char topFolder[4096];

void RemoveTopFolder() {
  std::error_code ignored;
  fs::remove_all(topFolder, ignored);
}

std::string TopFolder() {
  if (topFolder[0] == '\0') {
    const std::string pattern = (fs::temp_directory_path() / "vq-extract-fuzz-XXXXXX").string();
    if (pattern.size() >= sizeof topFolder) abort();
    pattern.copy(topFolder, pattern.size());
    if (!mkdtemp(topFolder)) abort();
    std::atexit(RemoveTopFolder);
  }
  return topFolder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string top = TopFolder();
  const std::string archive = top + "/update.zip";
  const std::string work = top + "/work";
  {
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  app::ExtractArchive(CString(platform::FromUtf8(archive)), CString(platform::FromUtf8(work)));
  for (const fs::directory_entry& entry : fs::directory_iterator(top)) {
    if (entry.path() != archive && entry.path() != work) {
      std::fprintf(stderr, "extraction wrote outside the work folder: %s\n", entry.path().c_str());
      abort();
    }
  }
  if (fs::exists(work)) {
    for (auto it = fs::recursive_directory_iterator(work); it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_symlink()) {
        std::fprintf(stderr, "extraction made a link: %s\n", it->path().c_str());
        abort();
      }
    }
    // Read-only folders would keep the next run from cleaning up.
    for (auto it = fs::recursive_directory_iterator(work); it != fs::recursive_directory_iterator(); ++it)
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow);
    fs::remove_all(work);
  }
  return 0;
}
