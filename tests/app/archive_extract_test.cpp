/*
 * Tests ExtractArchive against archives built in memory by zip_builder and written beside a nested
 * work folder. Each test checks what lands inside the work folder, the extracted and refused
 * counts in ExtractStats, and that nothing outside the work folder is created or changed. Cases
 * cover unsafe entry names, links, permissions, times, stored and deflated data, lying entries,
 * and archives that cannot be opened.
 */
#include "app/archive_extract.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"
#include "zip_builder.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadText;
using test_support::TempFolder;
using test_support::WriteText;
namespace zb = zip_builder;

// A test folder holding the work folder, a sibling that must stay as it was, and the archive.
class ExtractArchiveTest : public ::testing::Test {
 protected:
  // The work folder sits two levels below the test folder, so a target such as "../../outside"
  // would reach the sibling if followed.
  void SetUp() override {
    ASSERT_FALSE(top_.path().empty());
    work_ = top_.path() + "/a/b/work";
    outside_ = top_.path() + "/a/outside";
    fs::create_directories(outside_);
    WriteText(outside_ + "/keep.txt", "keep");
    // The process id gives the absolute-path case a root folder name no other run uses.
    tag_ = std::to_string(getpid());
  }

  // Each call overwrites the same update.zip, so one test may extract several archives in turn
  // into one work folder.
  bool Extract(const std::string& archive, app::ExtractStats* stats = nullptr) {
    const std::string path = top_.path() + "/update.zip";
    WriteText(path, archive);
    return app::ExtractArchive(CString(platform::FromUtf8(path)), CString(platform::FromUtf8(work_)), stats);
  }

  // Every path under the test folder that is not inside the work folder.
  std::set<std::string> OutsideWork() const {
    std::set<std::string> found;
    for (auto it = fs::recursive_directory_iterator(top_.path()); it != fs::recursive_directory_iterator(); ++it) {
      const std::string p = it->path().string();
      // Only paths below "work_/" are skipped, so the work folder itself is still listed.
      if (p.rfind(work_ + "/", 0) == 0) continue;
      found.insert(p.substr(top_.path().size()));
    }
    return found;
  }

  std::set<std::string> InsideWork() const {
    std::set<std::string> found;
    if (!fs::exists(work_)) return found;
    // Directories get a trailing slash, so the expected sets tell folders from files.
    for (auto it = fs::recursive_directory_iterator(work_); it != fs::recursive_directory_iterator(); ++it)
      found.insert(it->path().string().substr(work_.size() + 1) + (it->is_directory() ? "/" : ""));
    return found;
  }

  // The layout SetUp makes, plus the archive and the work folder: a safe extraction leaves exactly
  // these outside the work folder.
  const std::set<std::string> kUntouched = {"/a",         "/a/b", "/a/b/work", "/a/outside", "/a/outside/keep.txt",
                                            "/update.zip"};
  TempFolder top_{"extract"};
  std::string work_, outside_, tag_;
};

TEST_F(ExtractArchiveTest, UnsafeNamesAreRefusedAndTheRestExtracted) {
  const std::string rootName = "/vq-extract-abs-" + tag_ + "/z";
  struct Case {
    std::string name;
    bool accepted;
    const char* lands;  // where an accepted entry lands in the work folder
  } cases[] = {
      {"good.txt", true, "good.txt"},
      {"sub/dir/file.bin", true, "sub/dir/file.bin"},
      {"win\\style\\file.txt", true, "win/style/file.txt"},
      {"./dot/./ok.txt", true, "dot/ok.txt"},
      {"../evil.txt", false, nullptr},
      {"..\\evil2.txt", false, nullptr},
      {"..", false, nullptr},
      {"sub/../../evil3.txt", false, nullptr},
      {"sub\\..\\..\\evil4.txt", false, nullptr},
      {"a/b/..", false, nullptr},
      {"/a/outside/evil5.txt", false, nullptr},
      {rootName, false, nullptr},
      {"\\abs\\evil6.txt", false, nullptr},
      {"C:\\x\\y.txt", false, nullptr},
      {"C:evil7.txt", false, nullptr},
      {".", false, nullptr},
      {"./", false, nullptr},
      {"/", false, nullptr},
      {"//", false, nullptr},
      {"", false, nullptr},
  };
  std::vector<zb::Entry> entries;
  for (const Case& c : cases) entries.push_back(zb::File(c.name, "data of " + c.name));
  app::ExtractStats stats;
  ASSERT_TRUE(Extract(zb::Build(entries), &stats));

  // Of the 20 cases 4 are accepted, so stats must read 4 extracted and 16 refused.
  int accepted = 0;
  for (const Case& c : cases) {
    if (!c.accepted) continue;
    ++accepted;
    EXPECT_EQ(ReadText(work_ + "/" + c.lands), "data of " + c.name) << c.name;
  }
  EXPECT_EQ(stats.extracted, accepted);
  EXPECT_EQ(stats.refused, static_cast<int>(std::size(cases)) - accepted);
  EXPECT_EQ(OutsideWork(), kUntouched);
  // The absolute entry must not have created its top folder at the filesystem root.
  EXPECT_FALSE(fs::exists(fs::path(rootName).parent_path()));
  EXPECT_EQ(InsideWork(), (std::set<std::string>{"good.txt", "sub/", "sub/dir/", "sub/dir/file.bin", "win/",
                                                 "win/style/", "win/style/file.txt", "dot/", "dot/ok.txt"}));
}

TEST_F(ExtractArchiveTest, LinksAndLinkedFoldersNeverLeadOutside) {
  // A link the archive brings is refused; one already in the work folder is not followed.
  fs::create_directories(work_);
  // The planted link points at the sibling folder, so writing through it would change what
  // OutsideWork sees.
  fs::create_directory_symlink(outside_, work_ + "/planted");
  // 0120777 is a symbolic link's mode; its target leads from the work folder back to a/outside.
  zb::Entry link = zb::File("escape", "../../outside", 0120777);
  std::vector<zb::Entry> entries = {link,
                                    zb::File("escape/evil.txt", "x"),
                                    zb::File("planted/evil.txt", "x"),
                                    zb::Directory("planted/newdir/"),
                                    zb::File("fifo", "", 0010644),
                                    zb::File("ok.txt", "ok")};
  app::ExtractStats stats;
  ASSERT_TRUE(Extract(zb::Build(entries), &stats));
  // Only escape/evil.txt and ok.txt land. The link, both entries through planted, and the fifo are
  // refused.
  EXPECT_EQ(stats.extracted, 2);
  EXPECT_EQ(stats.refused, 4);
  EXPECT_EQ(ReadText(work_ + "/ok.txt"), "ok");
  // Without the link, "escape/" is an ordinary folder of the work folder.
  EXPECT_FALSE(fs::is_symlink(work_ + "/escape"));
  EXPECT_EQ(ReadText(work_ + "/escape/evil.txt"), "x");
  EXPECT_EQ(OutsideWork(), kUntouched);
}

TEST_F(ExtractArchiveTest, AttributesBecomePermissionsWithoutSetIdBits) {
  struct Case {
    zb::Entry entry;
    bool directory;
    mode_t mode;
  } cases[] = {
      {zb::File("plain", "p", 0100644), false, 0644},
      {zb::File("program", "p", 0100755), false, 0755},
      {zb::File("setid", "p", 0106755), false, 0755},
      {zb::File("sticky", "p", 0101777), false, 0777},
      {zb::File("readonly", "p", 0100444), false, 0444},
      {zb::File("noowner-write", "p", 0100577), false, 0555},
      {zb::File("no-mode", "p", 0), false, 0644},
      {zb::DosEntry("dos-archive", "p", 0x20), false, 0644},
      {zb::DosEntry("dos-readonly", "p", 0x21), false, 0444},
      {zb::DosEntry("dos-hidden-system", "p", 0x26), false, 0644},
      {zb::DosEntry("dosdir", "", 0x10), true, 0},
      {zb::Directory("unixdir/"), true, 0},
  };
  // Setuid, setgid and sticky bits are dropped (0106755 becomes 0755). An owner without write also
  // loses group and other write (0577 becomes 0555). No mode gives 0644, and the DOS read-only
  // attribute gives 0444.
  std::vector<zb::Entry> entries;
  for (const Case& c : cases) entries.push_back(c.entry);
  app::ExtractStats stats;
  ASSERT_TRUE(Extract(zb::Build(entries), &stats));
  EXPECT_EQ(stats.refused, 0);
  for (const Case& c : cases) {
    struct stat st {};
    std::string name = c.entry.name;
    // lstat, so a link standing in place of the entry would not pass as its target.
    ASSERT_EQ(lstat((work_ + "/" + name).c_str(), &st), 0) << name;
    EXPECT_EQ(S_ISDIR(st.st_mode), c.directory) << name;
    if (!c.directory) {
      // Directories are checked only for being directories; their mode is not compared.
      EXPECT_EQ(st.st_mode & 07777, c.mode) << name;
    }
  }
}

TEST_F(ExtractArchiveTest, TimesComeFromTheExtendedStampOrTheDosTime) {
  zb::Entry stamped = zb::File("stamped", "s");
  stamped.localExtra = std::string("\x99\x99\x02\x00xy", 6) + zb::ExtendedTimestamp(1600000000, 1500000000);
  zb::Entry dos = zb::File("dos", "d");
  ASSERT_TRUE(Extract(zb::Build({stamped, dos})));
  struct stat st {};
  ASSERT_EQ(stat((work_ + "/stamped").c_str(), &st), 0);
  // The extended stamp sets both the modification and the access time.
  EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
  EXPECT_EQ(st.st_atim.tv_sec, 1500000000);
  std::tm local{};
  local.tm_year = 120;
  local.tm_mon = 0;
  local.tm_mday = 2;
  local.tm_hour = 12;
  local.tm_min = 30;
  local.tm_sec = 10;
  // tm_isdst -1 lets mktime choose daylight saving, matching the default DOS time of zb::File read
  // as local time.
  local.tm_isdst = -1;
  ASSERT_EQ(stat((work_ + "/dos").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, std::mktime(&local));
}

TEST_F(ExtractArchiveTest, StoredAndDeflatedDataAndAnExistingReadOnlyFile) {
  std::string big;
  for (int i = 0; i < 100000; ++i) big += static_cast<char>('a' + (i * 7919) % 26);
  zb::Entry deflated = zb::File("deflated.bin", big);
  deflated.method = 8;
  fs::create_directories(work_);
  WriteText(work_ + "/stored.txt", "old contents");
  // A read-only file already in place must still be replaced.
  chmod((work_ + "/stored.txt").c_str(), 0444);
  app::ExtractStats stats;
  ASSERT_TRUE(Extract(zb::Build({zb::File("stored.txt", "new contents"), deflated, zb::File("empty", "")}), &stats));
  EXPECT_EQ(stats.extracted, 3);
  EXPECT_EQ(ReadText(work_ + "/stored.txt"), "new contents");
  EXPECT_EQ(ReadText(work_ + "/deflated.bin"), big);
  EXPECT_TRUE(fs::exists(work_ + "/empty"));
  EXPECT_EQ(fs::file_size(work_ + "/empty"), 0u);
  // Extracting again replaces what the first run made, read-only or not.
  ASSERT_TRUE(Extract(zb::Build({zb::File("stored.txt", "third", 0100444)}), &stats));
  EXPECT_EQ(ReadText(work_ + "/stored.txt"), "third");
  ASSERT_TRUE(Extract(zb::Build({zb::File("stored.txt", "fourth")}), &stats));
  EXPECT_EQ(ReadText(work_ + "/stored.txt"), "fourth");
  // The exact set shows no extra file survives the four extractions.
  EXPECT_EQ(InsideWork(), (std::set<std::string>{"stored.txt", "deflated.bin", "empty"})) << "no temporary left";
}

TEST_F(ExtractArchiveTest, EntriesThatLieAreRefusedOneByOne) {
  const std::string zeros(4 << 20, '\0');
  zb::Entry bomb = zb::File("bomb", zeros);  // 4 MiB of zeros promised as 1000 bytes
  bomb.method = 8;
  bomb.declaredSize = 1000;
  zb::Entry shortData = zb::File("short", "only this");
  shortData.declaredSize = 5000;
  zb::Entry badCrc = zb::File("badcrc", "checked");
  // The stored CRC no longer matches the data.
  badCrc.declaredCrc = 0x12345678;
  zb::Entry encrypted = zb::File("encrypted", "secret");
  // General-purpose flag bit 0 marks the entry as encrypted.
  encrypted.flags = 1;
  zb::Entry bzip2 = zb::File("bzip2", "BZh9...");
  // Neither method is stored (0) or deflated (8), the two methods the other tests extract.
  bzip2.method = 12;
  zb::Entry aes = zb::File("aes", "....");
  aes.method = 99;
  std::string archive = zb::Build({bomb, shortData, badCrc, encrypted, bzip2, aes, zb::File("fine", "fine")});
  app::ExtractStats stats;
  ASSERT_TRUE(Extract(archive, &stats));
  // Each lying entry is refused on its own, and the one honest entry is still extracted.
  EXPECT_EQ(stats.extracted, 1);
  EXPECT_EQ(stats.refused, 6);
  EXPECT_EQ(InsideWork(), (std::set<std::string>{"fine"}));
  EXPECT_EQ(OutsideWork(), kUntouched);
}

TEST_F(ExtractArchiveTest, ArchivesThatCannotBeOpenedOrWouldFillTheDisk) {
  const std::string whole = zb::Build({zb::File("a.txt", "aaaa"), zb::File("b.txt", "bbbb")});
  const struct {
    const char* what;
    std::string bytes;
    bool diskFull;  // told apart from an archive that cannot be opened
  } cases[] = {
      {"truncated", whole.substr(0, whole.size() / 2), false},
      {"error page", "<html><body>404 Not Found</body></html>", false},
      {"empty", "", false},
      {"disk filler", zb::DiskFiller(4096, 0xFFFFFF00u), true},
  };
  // The loop reuses one work folder, so each failed case must leave it empty for the next.
  for (const auto& c : cases) {
    app::ExtractStats stats;
    EXPECT_FALSE(Extract(c.bytes, &stats)) << c.what;
    EXPECT_TRUE(InsideWork().empty()) << c.what;
    EXPECT_EQ(stats.diskFull, c.diskFull) << c.what;
  }
  // A missing archive fails too, and the stats argument may be left out.
  EXPECT_FALSE(app::ExtractArchive(CString(platform::FromUtf8(top_.path() + "/missing.zip")), CString(platform::FromUtf8(work_))));
}

}  // namespace
