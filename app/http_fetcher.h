// The two network operations of the update feature: a small text document into a string, and a
// file to disk with progress. Synchronous: each call blocks the calling (worker) thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/cstring.h"

namespace app {

// Result codes of both operations.
constexpr int32_t kFetchDone = 1;
constexpr int32_t kFetchNoHandle = 0;  // the HTTP client could not be set up
constexpr int32_t kFetchFailed = -1;    // not reachable, TLS refused, HTTP error status, stalled, too slow, file error
constexpr int32_t kFetchStopped = -2;   // keepGoing was cleared during the transfer
constexpr int32_t kFetchDiskFull = -3;  // the download does not fit on the file system of its file

// The transfer limits that end a slow or hung server's hold on an update task. Every transfer
// has an overall deadline: a server that sends a byte now and then passes the low-speed limit
// but not the deadline. Tests shorten them.
struct FetchLimits {
  long connectTimeoutSeconds = 20;
  long lowSpeedBytesPerSecond = 1;  // below this rate ...
  long lowSpeedSeconds = 30;        // ... for this long, the transfer is abandoned
  // A text document (a version document is a few bytes) gets this long in all, connection
  // included.
  long textDeadlineSeconds = 10;
  // A download gets this long, plus one second for every downloadBytesPerSecond bytes of its
  // announced length (of what has arrived, when the server announces none): a download slower
  // on average than that rate is abandoned.
  long downloadBaseSeconds = 60;
  long downloadBytesPerSecond = 16384;
};

// Receives each progress value of a download; the window turns it into message 1690.
using ProgressSink = std::function<void(int32_t progress)>;

class HttpFetcher {
 public:
  static constexpr size_t kReadChunk = 10240;

  // The body of `url`, taken as UTF-8 up to its first zero byte, into `out`. `out` is left
  // unchanged unless the result is kFetchDone (or kFetchStopped, with what was read).
  int32_t FetchText(const CString& url, CString& out);
  // Writes the body of `url` to `path`. The file is created only once the server has answered
  // with a success status; a transfer that fails part-way removes it again, so a file at `path`
  // after kFetchDone is the whole body. kFetchDiskFull when the announced length does not fit
  // on the file's file system, or a write finds it full. Progress goes to `progress` (may be empty): 0, 2, 8, 10,
  // then 10 + 90 * bytes / length after each chunk, never above 100, and a final 100.
  int32_t DownloadFile(const CString& url, const CString& path, const ProgressSink& progress);

  bool keepGoing = false;
  int32_t lastProgress = 0;  // the last value reported; repeats are not reported
  FetchLimits limits;
  // The fetch helper program (FetchHelperPath) that makes each transfer in a short-lived process
  // of its own, so that the HTTP client and its TLS libraries never stay in this process's
  // memory; empty: the transfer is made in this process. Results and progress are the same.
  std::string helperProgram;

  // Reports one progress value to `progress` unless it repeats the last one.
  void Report(const ProgressSink& progress, int32_t value);

 private:
  int32_t FetchTextInProcess(const CString& url, CString& out);
  int32_t DownloadFileInProcess(const CString& url, const CString& path, const ProgressSink& progress);
};

// The fetch helper next to the running program, or empty when it is not there (the transfers are
// then made in process).
std::string FetchHelperPath();

}  // namespace app
