#include "app/fetch_helper.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system/child_process.h"
#include "platform/system/module.h"

namespace app {

namespace {

// A text document is at most 1 MB (HttpFetcher's own limit); a longer announcement is no answer.
constexpr size_t kMaxHelperText = (1 << 20) + 1;
// How often a waiting transfer looks at keepGoing.
constexpr int kStopCheckMs = 100;

// The limits as the helper's command line carries them: the three every transfer has, then the
// text's deadline or the download's base time and rate.
std::vector<std::string> LimitArgs(const FetchLimits& limits, bool text) {
  std::vector<std::string> args{std::to_string(limits.connectTimeoutSeconds),
                                std::to_string(limits.lowSpeedBytesPerSecond), std::to_string(limits.lowSpeedSeconds)};
  if (text) {
    args.push_back(std::to_string(limits.textDeadlineSeconds));
  } else {
    args.push_back(std::to_string(limits.downloadBaseSeconds));
    args.push_back(std::to_string(limits.downloadBytesPerSecond));
  }
  return args;
}

// What the helper said.
struct HelperAnswer {
  bool complete = false;  // the result line and all its text arrived
  int32_t result = kFetchFailed;
  std::string text;
};

// Reads the helper's output until it ends, handing progress values to `onProgress`; kills the
// helper when keepGoing is cleared. Returns false when it was stopped that way.
template <typename OnProgress>
bool ReadHelper(HttpFetcher& fetcher, platform::ChildWithOutput& child, HelperAnswer& answer,
                OnProgress onProgress) {
  std::string pending;
  bool inBody = false;
  size_t bodyLength = 0;
  char buffer[16384];
  for (;;) {
    if (!fetcher.keepGoing) {
      platform::EndChild(child, true);
      return false;
    }
    pollfd p{child.output, POLLIN, 0};
    const int ready = poll(&p, 1, kStopCheckMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;
    const ssize_t n = ready < 0 ? -1 : read(child.output, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    while (!inBody) {
      const size_t end = pending.find('\n');
      if (end == std::string::npos) break;
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      int value = 0;
      unsigned long length = 0;
      if (std::sscanf(line.c_str(), "P %d", &value) == 1 && line[0] == 'P') {
        onProgress(value);
        // Cleared by the progress sink itself: stopped at this value, as in process, even
        // when the rest of the transfer is already in the pipe.
        if (!fetcher.keepGoing) {
          platform::EndChild(child, true);
          return false;
        }
      } else if (line[0] == 'D' && std::sscanf(line.c_str(), "D %d %lu", &value, &length) == 2 &&
                 length <= kMaxHelperText) {
        answer.result = value;
        bodyLength = length;
        inBody = true;
      } else {
        platform::EndChild(child, true);  // not our helper speaking
        return true;
      }
    }
    if (inBody && pending.size() >= bodyLength) {
      answer.text = pending.substr(0, bodyLength);
      answer.complete = true;
      break;
    }
  }
  const int status = platform::EndChild(child, false);
  if (!answer.complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) answer.complete = false;
  return true;
}

bool WriteAll(const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(STDOUT_FILENO, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ParseLong(const char* text, long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && out >= 0;
}

}  // namespace

std::string FetchHelperPath() {
  const std::string path = platform::ToUtf8(platform::GetModuleFolder().str()) + kFetchHelperName;
  return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

int32_t FetchTextThroughHelper(HttpFetcher& fetcher, const CString& url, CString& out) {
  fetcher.keepGoing = true;
  std::vector<std::string> args{"text", platform::ToUtf8(url.str())};
  for (std::string& limit : LimitArgs(fetcher.limits, true)) args.push_back(std::move(limit));
  platform::ChildWithOutput child = platform::StartChildWithOutput(fetcher.helperProgram, args);
  if (child.pid < 0) return kFetchNoHandle;
  HelperAnswer answer;
  if (!ReadHelper(fetcher, child, answer, [](int) {})) return kFetchStopped;
  if (!answer.complete) return kFetchFailed;
  if (answer.result == kFetchDone || answer.result == kFetchStopped)
    out = CString(platform::FromUtf8(answer.text));
  return answer.result;
}

int32_t DownloadFileThroughHelper(HttpFetcher& fetcher, const CString& url, const CString& path,
                                  const ProgressSink& progress) {
  fetcher.keepGoing = true;
  fetcher.Report(progress, 0);
  const std::string file = platform::ToUtf8(path.str());
  std::vector<std::string> args{"file", platform::ToUtf8(url.str()), file};
  for (std::string& limit : LimitArgs(fetcher.limits, false)) args.push_back(std::move(limit));
  platform::ChildWithOutput child = platform::StartChildWithOutput(fetcher.helperProgram, args);
  if (child.pid < 0) return kFetchNoHandle;
  // 8 is reported just before the helper creates the file: from then on a transfer that does
  // not end well leaves a file that is not the whole body.
  bool fileMade = false;
  HelperAnswer answer;
  const bool finished = ReadHelper(fetcher, child, answer, [&](int value) {
    if (value >= 8) fileMade = true;
    fetcher.Report(progress, value);
  });
  const int32_t result = !finished ? kFetchStopped : answer.complete ? answer.result : kFetchFailed;
  if (result != kFetchDone && fileMade) unlink(file.c_str());
  return result;
}

int RunFetchHelper(int argc, char** argv) {
  // Ends with the program: a transfer nobody waits for is not made.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const bool text = argc == 7 && std::string(argv[1]) == "text";
  const bool file = argc == 9 && std::string(argv[1]) == "file";
  HttpFetcher fetcher;
  FetchLimits& limits = fetcher.limits;
  const int first = text ? 3 : 4;
  const bool parsed = (text || file) && ParseLong(argv[first], limits.connectTimeoutSeconds) &&
                      ParseLong(argv[first + 1], limits.lowSpeedBytesPerSecond) &&
                      ParseLong(argv[first + 2], limits.lowSpeedSeconds) &&
                      (text ? ParseLong(argv[first + 3], limits.textDeadlineSeconds)
                            : ParseLong(argv[first + 3], limits.downloadBaseSeconds) &&
                                  ParseLong(argv[first + 4], limits.downloadBytesPerSecond));
  if (!parsed) {
    std::fprintf(stderr,
                 "usage: %s text URL CONNECT-SECONDS LOW-BYTES LOW-SECONDS DEADLINE-SECONDS\n"
                 "       %s file URL PATH CONNECT-SECONDS LOW-BYTES LOW-SECONDS BASE-SECONDS BYTES-PER-SECOND\n",
                 argv[0], argv[0]);
    return 2;
  }
  const CString url(platform::FromUtf8(argv[2]));
  if (text) {
    CString body;
    const int32_t result = fetcher.FetchText(url, body);
    const std::string utf8 = platform::ToUtf8(body.str());
    return WriteAll("D " + std::to_string(result) + " " + std::to_string(utf8.size()) + "\n" + utf8) ? 0 : 1;
  }
  bool written = true;
  const int32_t result = fetcher.DownloadFile(url, CString(platform::FromUtf8(argv[3])), [&](int32_t value) {
    written = written && WriteAll("P " + std::to_string(value) + "\n");
  });
  return WriteAll("D " + std::to_string(result) + " 0\n") && written ? 0 : 1;
}

}  // namespace app
