/*
 * Installs an update. It checks the offered version, downloads the archive into the work folder
 * with the caller's fetcher, extracts it there, marks the installer executable and spawns it in a
 * new session. Each failure stops the chain at once with one InstallOutcome, which
 * InstallFailureText turns into a message. RunInstallTask ends the program only after a launch.
 */
#include "app/update_install.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/archive_extract.h"
#include "app/update_folder.h"
#include "platform/base/report.h"
#include "platform/system/child_process.h"

extern char** environ;

namespace app {

namespace {

// The version comes from the server: it may only make a plain file name.
bool IsSafeVersion(const CString& version) {
  // Empty text and any character other than a letter, digit, dot, hyphen or underscore are
  // refused; with no slash possible, the file names built from the version stay inside the work
  // folder.
  if (version.IsEmpty()) return false;
  for (wchar_t c : version.str()) {
    const bool ok = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'.' ||
                    c == L'-' || c == L'_';
    if (!ok) return false;
  }
  return true;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  // lstat rather than stat, so a symbolic link at the path does not count as a regular file.
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Starts `program` in `folder` in a session of its own, with no arguments, standard input from
// /dev/null and the default signal set-up, so that it outlives this program.
pid_t StartDetached(const std::string& program, const std::string& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  platform::InitChildSpawnAttributes(&attributes, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  // posix_spawn returns its error number instead of setting errno, and that number is what gets
  // reported; the attributes and actions are destroyed whether or not the spawn succeeded.
  const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    platform::ReportSystemFailure("velmora-quillon: the update installer could not be started, error ",
                        static_cast<unsigned long>(rc));
    return -1;
  }
  return pid;
}

}  // namespace

CString ArchiveName(int32_t taskCode, const CString& version) {
  CString name;
  name.Format(taskCode == TASK_INSTALL_FIRMWARE ? L"FirmwareUpdateTool-%s.zip" : L"Software-%s.zip",
              version.GetString());
  return name;
}

CString InstallerName(int32_t taskCode, const CString& version) {
  CString name;
  name.Format(taskCode == TASK_INSTALL_FIRMWARE ? L"FirmwareUpdateTool-%s" : L"Software-%s", version.GetString());
  return name;
}

InstallResult InstallUpdate(const UpdateState& state, int32_t taskCode, HttpFetcher& fetcher, const CString& workFolder,
                            const ProgressSink& progress) {
  InstallResult result;
  const bool firmware = taskCode == TASK_INSTALL_FIRMWARE;
  const CString& version = firmware ? state.latestFirmwareVersion : state.latestSoftwareVersion;
  // Any code other than 8 takes the software version. This check comes before any file work, so an
  // unusable version or an empty work folder leaves the disk untouched.
  if (!IsSafeVersion(version) || workFolder.IsEmpty()) {
    result.outcome = InstallOutcome::kBadVersion;
    return result;
  }
  const CString archiveName = ArchiveName(taskCode, version);
  CString url;
  url.Format(L"%s//%s", (firmware ? state.firmwareBaseUrl : state.softwareBaseUrl).GetString(),
             archiveName.GetString());
  CString folder = workFolder;
  if (folder.str().back() != L'/') folder += L'/';
  EnsureDirectoryTree(folder);
  const std::string archivePath = platform::ToUtf8((folder + archiveName).str());
  const std::string installerPath = platform::ToUtf8((folder + InstallerName(taskCode, version)).str());
  // Removing an earlier archive first means the regular-file test below can pass only for a file
  // that exists after this download.
  unlink(archivePath.c_str());
  const int32_t downloaded = fetcher.DownloadFile(url, CString(platform::FromUtf8(archivePath)), progress);
  if (downloaded != kFetchDone || !IsRegularFile(archivePath)) {
    // Only the disk-full fetch code keeps its own outcome; every other failure, including a done
    // status with no regular file behind it, is a download failure.
    result.outcome = downloaded == kFetchDiskFull ? InstallOutcome::kDiskFull : InstallOutcome::kDownloadFailed;
    return result;
  }
  unlink(installerPath.c_str());
  ExtractStats extracted;
  if (!ExtractArchive(CString(platform::FromUtf8(archivePath)), folder, &extracted)) {
    result.outcome = extracted.diskFull ? InstallOutcome::kDiskFull : InstallOutcome::kArchiveCorrupt;
    return result;
  }
  // The archive is deleted only after a successful extraction; when extraction fails it stays in
  // the work folder.
  unlink(archivePath.c_str());
  struct stat st {};
  // diskFull is read again because a missing installer may come from a disk that filled up during
  // extraction.
  if (!IsRegularFile(installerPath) || stat(installerPath.c_str(), &st) != 0) {
    result.outcome = extracted.diskFull ? InstallOutcome::kDiskFull : InstallOutcome::kInstallerMissing;
    return result;
  }
  // An archive made on Windows carries no execute permission.
  if ((st.st_mode & S_IXUSR) == 0) chmod(installerPath.c_str(), (st.st_mode & 0777) | S_IXUSR);
  result.installer = StartDetached(installerPath, platform::ToUtf8(folder.str()));
  // StartDetached gives -1 on failure, so only a positive process id counts as launched.
  result.outcome = result.installer > 0 ? InstallOutcome::kLaunched : InstallOutcome::kLaunchFailed;
  return result;
}

// kLaunched has no failure text; the trailing return covers a value outside the listed
// enumerators.
CString InstallFailureText(InstallOutcome outcome) {
  switch (outcome) {
    case InstallOutcome::kLaunched:
      return CString();
    case InstallOutcome::kBadVersion:
      return L"The update server named an invalid version; nothing was downloaded.";
    case InstallOutcome::kDownloadFailed:
      return L"The update could not be downloaded. Please try again later.";
    case InstallOutcome::kDiskFull:
      return L"There is not enough free disk space for the update. Please free some space and try again.";
    case InstallOutcome::kArchiveCorrupt:
      return L"The downloaded update is damaged and was not installed.";
    case InstallOutcome::kInstallerMissing:
      return L"The downloaded update holds no installer and was not installed.";
    case InstallOutcome::kLaunchFailed:
      return L"The update installer could not be started.";
  }
  return CString();
}

InstallResult RunInstallTask(const UpdateState& state, int32_t taskCode, HttpFetcher& fetcher,
                             const ProgressSink& progress, const std::function<void(const CString&)>& tellUser,
                             const std::function<void()>& endProgram) {
  const InstallResult result = InstallUpdate(state, taskCode, fetcher, GetWorkFolder(), progress);
  // endProgram is called with no null test, while tellUser may be empty, and a failure then only
  // shows in the returned result.
  if (result.outcome == InstallOutcome::kLaunched) {
    endProgram();
  } else if (tellUser) {
    tellUser(InstallFailureText(result.outcome));
  }
  return result;
}

}  // namespace app
