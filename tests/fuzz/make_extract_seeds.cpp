// Writes the fuzz target's seed corpus into the folder given as the only argument: archives of
// the kinds the extraction tests craft.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "zip_builder.h"

namespace zb = zip_builder;

// Builds every seed archive in memory with zip_builder, then writes each one as NAME.zip into the
// folder named by the argument; returns 2 when the argument count is wrong, 1 when a file cannot
// be written, 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_extract_seeds FOLDER\n");
    return 2;
  }
  std::vector<std::pair<std::string, std::string>> seeds;
  std::vector<zb::Entry> names;
  // The names cover plain, nested, backslash-separated, dot-segment, parent-escaping, absolute,
  // drive-prefixed, bare-dot and empty paths; each entry's data repeats its name so that no two
  // entries carry the same bytes.
  for (const char* name : {"good.txt", "sub/dir/file.bin", "win\\style\\file.txt", "./dot/./ok.txt", "../evil",
                           "..\\evil", "a/../../evil", "/abs/z", "\\abs\\z", "C:\\x\\y.txt", "C:x", ".", "./", ""})
    names.push_back(zb::File(name, std::string("data of ") + name));
  seeds.emplace_back("names", zb::Build(names));

  // The modes exercise executable, set-id, read-only, DOS attribute, DOS and Unix directory and
  // link handling; "link" has a symbolic-link mode, and its data, ../outside, would be its target.
  seeds.emplace_back("attributes", zb::Build({zb::File("program", "p", 0100755), zb::File("setid", "p", 0106755),
                                              zb::File("readonly", "p", 0100444), zb::DosEntry("dos", "p", 0x21),
                                              zb::DosEntry("dosdir", "", 0x10), zb::Directory("unixdir/"),
                                              zb::File("link", "../outside", 0120777)}));
  zb::Entry stamped = zb::File("stamped", "s");
  // Build copies localExtra into the local header only and writes no extra field in the central
  // directory, so the timestamps are found only by reading the local header.
  stamped.localExtra = zb::ExtendedTimestamp(1600000000, 1500000000);
  std::string text;
  // Repeating the alphabet gives 5000 bytes that deflate to far fewer, so the deflated entry's
  // compressed and uncompressed sizes differ.
  for (int i = 0; i < 5000; ++i) text += static_cast<char>('a' + i % 26);
  zb::Entry deflated = zb::File("deflated", text);
  deflated.method = 8;
  seeds.emplace_back("stored-deflated-stamped", zb::Build({zb::File("stored", "stored"), deflated, stamped}));

  // A mebibyte of zeros deflates to a small stream, but both headers declare 1000 bytes, so the
  // true output is 1048576 bytes against the promised 1000.
  zb::Entry bomb = zb::File("bomb", std::string(1 << 20, '\0'));
  bomb.method = 8;
  bomb.declaredSize = 1000;
  zb::Entry shortData = zb::File("short", "only this");
  shortData.declaredSize = 5000;
  zb::Entry encrypted = zb::File("encrypted", "secret");
  encrypted.flags = 1;
  zb::Entry bzip2 = zb::File("bzip2", "BZh9");
  bzip2.method = 12;
  seeds.emplace_back("lies", zb::Build({bomb, shortData, encrypted, bzip2, zb::File("fine", "fine")}));
  const std::string whole = zb::Build({zb::File("a.txt", "aaaa"), zb::File("b.txt", "bbbb")});
  // Each entry takes 30 + 5 + 4 = 39 bytes locally and 46 + 5 = 51 centrally, plus 22 for the end
  // record, giving 202 bytes; the first 101 keep both local entries and 23 bytes of the first
  // central header, with no end record.
  seeds.emplace_back("truncated", whole.substr(0, whole.size() / 2));
  // Each of the 64 entries promises 0xFFFFFF00 bytes, just under 4 GiB, or roughly 256 GiB
  // together.
  seeds.emplace_back("disk-filler", zb::DiskFiller(64, 0xFFFFFF00u));

  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(std::string(argv[1]) + "/" + name + ".zip", std::ios::binary | std::ios::trunc);
    out << bytes;
    // The stream state catches both a failed open and a failed write; the loop stops at the first
    // failure, so the seeds written before it stay in the folder.
    if (!out) return 1;
  }
  return 0;
}
