/*
 * Checks the update install against the local HTTPS test server. InstallUpdate downloads the
 * archive for the offered version into the work folder, extracts it, deletes the archive and
 * starts the installer detached, returning an outcome and the installer's process id.
 * RunInstallTask wraps InstallUpdate: it reports any failure exactly once through a text callback
 * and calls the end callback only after a launch. The fixture points UpdateState at the server and
 * XDG_DATA_HOME at a temporary folder, so the update and work folders are created there.
 * CheckSoftwareVersion sets the offered version, which a later install then uses.
 */
#include "app/update_install.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/update_folder.h"
#include "test_support.h"
#include "update_server.h"
#include "zip_builder.h"

namespace {

namespace fs = std::filesystem;
namespace zb = zip_builder;
using test_support::ReadText;
using test_support::ScopedEnv;
using test_support::TempFolder;
using test_support::UpdateServer;
using test_support::WriteText;

// Writes where it ran, its argument count and whether it leads a session of its own.
const char* kInstallerScript =
    "#!/bin/sh\n"
    "pwd > installer-ran\n"
    "echo \"$#\" >> installer-ran\n"
    "[ \"$(cut -d' ' -f6 /proc/$$/stat)\" = \"$$\" ] && echo detached >> installer-ran\n";

// Members are built in declaration order: the server starts first so SetUp can check it, and data_
// must exist before dataHome_ reads its path.
class InstallUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ready()) << "the test server did not start";
    state_ = app::UpdateState::ForHost(CString(platform::FromUtf8(server_.host())));
    state_.latestSoftwareVersion = L"1.0.0.22";
    state_.latestFirmwareVersion = L"106";
    // Ends in a slash, so file names can be appended directly.
    work_ = data_.path() + "/Velmora Quillon Files/temp/";
  }

  UpdateServer server_;
  TempFolder data_{"install"};
  ScopedEnv dataHome_{"XDG_DATA_HOME", data_.path()};
  app::UpdateState state_;
  std::string work_;
};

TEST_F(InstallUpdateTest, FoldersFollowTheDataHome) {
  EXPECT_EQ(platform::ToUtf8(app::GetUpdateFolder().str()), data_.path() + "/Velmora Quillon Files/");
  EXPECT_EQ(platform::ToUtf8(app::GetWorkFolder().str()), work_);
  {
    // A relative XDG_DATA_HOME is not used; the folder falls back to HOME/.local/share.
    ScopedEnv relative("XDG_DATA_HOME", "relative/data");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(platform::ToUtf8(app::GetUpdateFolder().str()), "/home/someone/.local/share/Velmora Quillon Files/");
  }
  EXPECT_TRUE(app::EnsureDirectoryTree(CString(platform::FromUtf8(work_ + "a/b/c"))));
  EXPECT_TRUE(fs::is_directory(work_ + "a/b/c"));
  // Calling it again on a tree that already exists still succeeds.
  EXPECT_TRUE(app::EnsureDirectoryTree(CString(platform::FromUtf8(work_ + "a/b/c"))));
  WriteText(work_ + "file", "x");
  // A regular file in the way, whether as the target or as a parent, makes it fail.
  EXPECT_FALSE(app::EnsureDirectoryTree(CString(platform::FromUtf8(work_ + "file"))));
  EXPECT_FALSE(app::EnsureDirectoryTree(CString(platform::FromUtf8(work_ + "file/below"))));
}

TEST_F(InstallUpdateTest, TheInstallerFromTheArchiveRunsDetachedInTheWorkFolder) {
  // 0100755 is a regular file with execute bits; readme.txt shows that other entries are extracted
  // next to the installer.
  server_.Put("/m27x/software/Software-1.0.0.22.zip",
              zb::Build({zb::File("Software-1.0.0.22", kInstallerScript, 0100755), zb::File("readme.txt", "notes")}));
  app::HttpFetcher fetcher;
  std::vector<int32_t> progress;
  const app::InstallResult result = app::InstallUpdate(
      state_, app::TASK_INSTALL_SOFTWARE, fetcher, CString(platform::FromUtf8(work_)), [&](int32_t p) { progress.push_back(p); });
  ASSERT_EQ(result.outcome, app::InstallOutcome::kLaunched);
  ASSERT_GT(result.installer, 0);
  int status = 0;
  // waitpid can reap the installer here only because the test process is its parent.
  ASSERT_EQ(waitpid(result.installer, &status, 0), result.installer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The expected text is the resolved work folder, 0 arguments, and detached because the installer
  // leads its own session. canonical keeps the comparison valid if the temporary path passes
  // through a symbolic link.
  EXPECT_EQ(ReadText(work_ + "installer-ran"), fs::canonical(work_).string() + "\n0\ndetached\n");
  EXPECT_FALSE(fs::exists(work_ + "Software-1.0.0.22.zip")) << "the archive is removed after extraction";
  EXPECT_EQ(ReadText(work_ + "readme.txt"), "notes");
  ASSERT_FALSE(progress.empty());
  // Progress ends at 100 after a successful launch.
  EXPECT_EQ(progress.back(), 100);
}

TEST_F(InstallUpdateTest, AnInstallerWithoutExecutePermissionStillStarts) {
  // Archives made on Windows carry no Unix permissions.
  server_.Put("/m27x/firmware/FirmwareUpdateTool-106.zip",
              zb::Build({zb::DosEntry("FirmwareUpdateTool-106", kInstallerScript, 0x20)}));
  app::HttpFetcher fetcher;
  const app::InstallResult result =
      app::InstallUpdate(state_, app::TASK_INSTALL_FIRMWARE, fetcher, CString(platform::FromUtf8(work_)), app::ProgressSink());
  ASSERT_EQ(result.outcome, app::InstallOutcome::kLaunched);
  int status = 0;
  ASSERT_EQ(waitpid(result.installer, &status, 0), result.installer);
  EXPECT_EQ(ReadText(work_ + "installer-ran"), fs::canonical(work_).string() + "\n0\ndetached\n");
}

TEST_F(InstallUpdateTest, FailuresKeepTheProgramRunningAndTellTheUser) {
  const std::string archive = "/m27x/software/Software-1.0.0.22.zip";
  const struct {
    const char* what;
    const char* version;
    std::string served;  // empty: nothing on the server
    // Places an executable named like the expected installer before the run; the checks after the
    // run expect it neither started nor still present.
    bool leftoverInstaller;
    app::InstallOutcome outcome;
  } cases[] = {
      {"no archive on the server", "1.0.0.22", "", false, app::InstallOutcome::kDownloadFailed},
      {"an error page instead", "1.0.0.22", "<html>Not here</html>", false, app::InstallOutcome::kArchiveCorrupt},
      {"no installer inside", "1.0.0.22", zb::Build({zb::File("other", "x")}), false,
       app::InstallOutcome::kInstallerMissing},
      {"an old installer is not started", "1.0.0.22", zb::Build({zb::File("other", "x")}), true,
       app::InstallOutcome::kInstallerMissing},
      {"installer refused as a link", "1.0.0.22", zb::Build({zb::File("Software-1.0.0.22", "/bin/true", 0120777)}),
       false, app::InstallOutcome::kInstallerMissing},
      {"a version that is a path", "../../x", zb::Build({zb::File("Software-../../x", "x")}), false,
       app::InstallOutcome::kBadVersion},
      {"an empty version", "", "", false, app::InstallOutcome::kBadVersion},
  };
  for (const auto& c : cases) {
    // Each case sets or clears the archive, so nothing served for an earlier case carries over.
    if (c.served.empty())
      server_.Remove(archive);
    else
      server_.Put(archive, c.served);
    // Makes sure the work folder exists before a leftover installer is written into it.
    fs::create_directories(work_);
    if (c.leftoverInstaller) {
      WriteText(work_ + "Software-1.0.0.22", kInstallerScript);
      fs::permissions(work_ + "Software-1.0.0.22", fs::perms::owner_all);
    }
    state_.latestSoftwareVersion = platform::FromUtf8(c.version);
    app::HttpFetcher fetcher;
    std::vector<CString> told;
    bool ended = false;
    const app::InstallOutcome outcome = app::RunInstallTask(
                                            state_, app::TASK_INSTALL_SOFTWARE, fetcher, app::ProgressSink(),
                                            [&](const CString& text) { told.push_back(text); }, [&] { ended = true; })
                                            .outcome;
    EXPECT_EQ(outcome, c.outcome) << c.what;
    // Every failure keeps the program running and produces exactly one non-empty message.
    EXPECT_FALSE(ended) << c.what;
    ASSERT_EQ(told.size(), 1u) << c.what;
    EXPECT_FALSE(told[0].IsEmpty()) << c.what;
    EXPECT_FALSE(fs::exists(work_ + "installer-ran")) << c.what;
    EXPECT_FALSE(fs::exists(work_ + "Software-1.0.0.22")) << c.what;
    EXPECT_FALSE(fs::exists(data_.path() + "/x.zip")) << c.what;
  }
}

// The version document as `echo` writes it, with a line break: the version offered is the one
// whose archive is downloaded and whose installer starts.
TEST_F(InstallUpdateTest, AVersionDocumentEndingInALineBreakInstallsThatVersion) {
  // The trailing line break is as echo writes it; the offered version must come without it.
  server_.Put("/m27x/software/version", "1.0.0.22\n");
  server_.Put("/m27x/software/Software-1.0.0.22.zip",
              zb::Build({zb::File("Software-1.0.0.22", kInstallerScript, 0100755)}));
  // Cleared, so the version the install uses can only come from the check below.
  state_.latestSoftwareVersion = L"";
  std::vector<std::wstring> offered;
  app::CheckSoftwareVersion(state_, app::TASK_CHECK_SOFTWARE_SILENT,
                            [&](int32_t, int32_t newer, const CString& version) {
                              // Only offers flagged as newer are recorded.
                              if (newer) offered.push_back(version.str());
                            });
  EXPECT_EQ(offered, std::vector<std::wstring>{L"1.0.0.22"});
  app::HttpFetcher fetcher;
  const app::InstallResult result =
      app::InstallUpdate(state_, app::TASK_INSTALL_SOFTWARE, fetcher, CString(platform::FromUtf8(work_)), app::ProgressSink());
  ASSERT_EQ(result.outcome, app::InstallOutcome::kLaunched);
  int status = 0;
  ASSERT_EQ(waitpid(result.installer, &status, 0), result.installer);
  EXPECT_TRUE(fs::exists(work_ + "installer-ran"));
}

// A full disk is told as a full disk: neither as a failed download nor as a damaged archive.
TEST_F(InstallUpdateTest, AFullDiskIsToldAsAFullDisk) {
  const std::string archive = "/m27x/software/Software-1.0.0.22.zip";
  const struct {
    const char* what;
    std::string served;
    // True marks the archive huge on the server, so its announced length exceeds the free space.
    // False serves contents that fill the disk only when extracted.
    bool announcedLongerThanTheDisk;
  } cases[] = {
      {"an archive longer than the free space", "", true},
      {"an archive whose contents would fill the disk", zb::DiskFiller(4096, 0xFFFFFF00u), false},
  };
  for (const auto& c : cases) {
    server_.Put(archive, c.served);
    // The mark is set or cleared on every round, so the first case's huge answer does not reach
    // the second case.
    if (c.announcedLongerThanTheDisk)
      server_.Mark(archive, "huge");
    else
      server_.Unmark(archive, "huge");
    app::HttpFetcher fetcher;
    std::vector<CString> told;
    bool ended = false;
    const app::InstallOutcome outcome = app::RunInstallTask(
                                            state_, app::TASK_INSTALL_SOFTWARE, fetcher, app::ProgressSink(),
                                            [&](const CString& text) { told.push_back(text); }, [&] { ended = true; })
                                            .outcome;
    EXPECT_EQ(outcome, app::InstallOutcome::kDiskFull) << c.what;
    EXPECT_FALSE(ended) << c.what;
    ASSERT_EQ(told.size(), 1u) << c.what;
    // The message is the fixed disk-full text, and it mentions disk space.
    EXPECT_EQ(told[0], app::InstallFailureText(app::InstallOutcome::kDiskFull)) << c.what;
    EXPECT_NE(platform::ToUtf8(told[0].str()).find("disk space"), std::string::npos) << c.what;
    EXPECT_FALSE(fs::exists(work_ + "Software-1.0.0.22")) << c.what;
  }
}

TEST_F(InstallUpdateTest, TheTaskEndsTheProgramAfterALaunch) {
  server_.Put("/m27x/software/Software-1.0.0.22.zip",
              zb::Build({zb::File("Software-1.0.0.22", kInstallerScript, 0100755)}));
  app::HttpFetcher fetcher;
  bool ended = false;
  bool told = false;
  const app::InstallResult result = app::RunInstallTask(
      state_, app::TASK_INSTALL_SOFTWARE, fetcher, app::ProgressSink(), [&](const CString&) { told = true; },
      [&] { ended = true; });
  ASSERT_EQ(result.outcome, app::InstallOutcome::kLaunched);
  // After a launch the end callback runs and no failure text is sent.
  EXPECT_TRUE(ended);
  EXPECT_FALSE(told);
  int status = 0;
  // The installer outlives the ended task and is reaped here.
  ASSERT_EQ(waitpid(result.installer, &status, 0), result.installer);
  EXPECT_TRUE(fs::exists(work_ + "installer-ran"));
}

}  // namespace
