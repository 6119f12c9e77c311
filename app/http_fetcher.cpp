#include "app/http_fetcher.h"

#include "app/curl_library.h"
#include "app/fetch_helper.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>

namespace app {

namespace {

// libcurl's functions; used only after RequestHeaders found the library loaded.
const CurlLibrary& Curl() { return *LoadCurl(); }

constexpr const char* kUserAgent = "IIC2.0/PC 5.5.0000";
// Version documents are a few bytes; anything this long is not one.
constexpr size_t kMaxTextBody = 1 << 20;

// The bytes of one transfer, handed on in chunks of kReadChunk (the last one may be shorter),
// so that progress steps do not depend on how the network happened to split the body.
struct Transfer {
  HttpFetcher* fetcher = nullptr;
  std::string pending;
  // Takes one chunk; false aborts the transfer.
  bool (*deliver)(Transfer& transfer, const char* data, size_t size) = nullptr;
  bool stopped = false;   // aborted because keepGoing was cleared
  bool failed = false;    // aborted because the output could not take the data
  bool diskFull = false;  // ... because the file's file system is (or would be) full
  const FetchLimits* limits = nullptr;
  std::chrono::steady_clock::time_point started;

  // Text mode.
  std::string text;
  // File mode.
  CURL* curl = nullptr;
  std::string path;
  int fd = -1;
  int64_t length = -1;  // from Content-Length; -1 unknown
  int64_t received = 0;
  const ProgressSink* progress = nullptr;
  void (*report)(Transfer& transfer, int32_t value) = nullptr;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  size_t used = 0;
  while (used < n) {
    const size_t take = std::min(n - used, HttpFetcher::kReadChunk - t.pending.size());
    t.pending.append(data + used, take);
    used += take;
    if (t.pending.size() == HttpFetcher::kReadChunk) {
      if (!t.deliver(t, t.pending.data(), t.pending.size())) return 0;
      t.pending.clear();
    }
  }
  return n;
}

bool DeliverText(Transfer& t, const char* data, size_t size) {
  if (t.text.size() + size > kMaxTextBody) {
    t.failed = true;
    return false;
  }
  t.text.append(data, size);
  if (!t.fetcher->keepGoing) {
    t.stopped = true;
    return false;
  }
  return true;
}

bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

// Whether `length` bytes fit in the free space of the file system that holds `path`'s folder;
// true when that cannot be told (the writes will tell).
bool FitsOnFileSystem(const std::string& path, int64_t length) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct statvfs fs {};
  if (statvfs(folder.c_str(), &fs) != 0) return true;
  return static_cast<uint64_t>(length) <= static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
}

// Creates the download's file once the server has answered with a success status: an error
// answer or an unreachable server leaves an older file of that name alone, and so does a body
// announced longer than the free space.
bool OpenDownloadFile(Transfer& t) {
  if (t.fd >= 0) return true;
  curl_off_t length = -1;
  if (Curl().easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
    t.length = length;
  if (t.length > 0 && !FitsOnFileSystem(t.path, t.length)) {
    t.failed = t.diskFull = true;
    return false;
  }
  t.report(t, 8);
  unlink(t.path.c_str());
  t.fd = open(t.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (t.fd < 0) {
    t.failed = true;
    t.diskFull = IsDiskFull(errno);
    return false;
  }
  t.report(t, 10);
  return true;
}

bool DeliverFile(Transfer& t, const char* data, size_t size) {
  if (!OpenDownloadFile(t)) return false;
  for (size_t written = 0; written < size;) {
    const ssize_t w = write(t.fd, data + written, size - written);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {  // a file missing bytes is no download
      t.failed = true;
      t.diskFull = w < 0 && IsDiskFull(errno);
      return false;
    }
    written += static_cast<size_t>(w);
  }
  t.received += static_cast<int64_t>(size);
  // Bytes against the announced length: the value never passes 100, even for a body longer
  // than announced.
  if (t.length > 0) t.report(t, static_cast<int32_t>(std::min<int64_t>(100, 10 + 90 * t.received / t.length)));
  if (!t.fetcher->keepGoing) {
    t.stopped = true;
    return false;
  }
  return true;
}

// A download's overall deadline: the base time and a second for every so many bytes of its
// announced length, or of what has arrived when none was announced. Checked by libcurl about once
// a second even while nothing arrives.
int OnDownloadProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  // In whole seconds: a length announced by the server may be far beyond what a clock's ticks
  // can hold.
  const int64_t size = std::max<int64_t>(total, now);
  const int64_t base = t.limits->downloadBaseSeconds;
  const int64_t forLength = size / std::max(1L, t.limits->downloadBytesPerSecond);
  if (forLength > std::numeric_limits<int64_t>::max() - base) return 0;
  const int64_t elapsed =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t.started).count();
  return elapsed >= base + forLength ? 1 : 0;
}

// The request as every fetch makes it: the agent and Accept header, no cache anywhere, the
// proxy from the environment (libcurl's own reading of http_proxy, https_proxy, no_proxy),
// certificates checked, and limits that end a connection that hangs.
CURL* OpenRequest(const CString& url, const FetchLimits& limits, curl_slist* headers, Transfer* transfer) {
  CURL* curl = Curl().easy_init();
  if (!curl) return nullptr;
  Curl().easy_setopt(curl, CURLOPT_URL, platform::ToUtf8(url.str()).c_str());
  Curl().easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  Curl().easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  Curl().easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  Curl().easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  Curl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // libcurl reads neither variable itself; the curl tool's order is kept.
  for (const char* name : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"}) {
    const char* bundle = std::getenv(name);
    if (bundle && *bundle) {
      Curl().easy_setopt(curl, CURLOPT_CAINFO, bundle);
      break;
    }
  }
  Curl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
  Curl().easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
  Curl().easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
  if (transfer->deliver == DeliverText) {
    Curl().easy_setopt(curl, CURLOPT_TIMEOUT, std::max(1L, limits.textDeadlineSeconds));  // 0 would be none
  } else {
    Curl().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnDownloadProgress);
    Curl().easy_setopt(curl, CURLOPT_XFERINFODATA, transfer);
  }
  Curl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  Curl().easy_setopt(curl, CURLOPT_WRITEDATA, transfer);
  transfer->limits = &limits;
  transfer->started = std::chrono::steady_clock::now();
  return curl;
}

// Null when the library cannot be loaded or the list cannot be made.
curl_slist* RequestHeaders() {
  if (LoadCurl() == nullptr) return nullptr;
  curl_slist* headers = Curl().slist_append(nullptr, "Accept: */*");
  if (headers) headers = Curl().slist_append(headers, "Pragma: no-cache");
  if (headers) headers = Curl().slist_append(headers, "Cache-Control: no-cache");
  return headers;
}

void FreeHeaders(curl_slist* headers) {
  if (headers != nullptr) Curl().slist_free_all(headers);
}

}  // namespace

int32_t HttpFetcher::FetchText(const CString& url, CString& out) {
  if (!helperProgram.empty()) return FetchTextThroughHelper(*this, url, out);
  return FetchTextInProcess(url, out);
}

int32_t HttpFetcher::DownloadFile(const CString& url, const CString& path, const ProgressSink& progress) {
  if (!helperProgram.empty()) return DownloadFileThroughHelper(*this, url, path, progress);
  return DownloadFileInProcess(url, path, progress);
}

int32_t HttpFetcher::FetchTextInProcess(const CString& url, CString& out) {
  keepGoing = true;
  Transfer t;
  t.fetcher = this;
  t.deliver = DeliverText;
  curl_slist* headers = RequestHeaders();
  CURL* curl = headers ? OpenRequest(url, limits, headers, &t) : nullptr;
  if (!curl) {
    FreeHeaders(headers);
    return kFetchNoHandle;
  }
  const CURLcode rc = Curl().easy_perform(curl);
  Curl().easy_cleanup(curl);
  FreeHeaders(headers);
  if (rc == CURLE_OK && !t.pending.empty()) DeliverText(t, t.pending.data(), t.pending.size());
  if (t.failed || (rc != CURLE_OK && !t.stopped)) return kFetchFailed;
  // The text ends at its first zero byte.
  const size_t end = t.text.find('\0');
  out = CString(platform::FromUtf8(std::string_view(t.text).substr(0, end)));
  return t.stopped || !keepGoing ? kFetchStopped : kFetchDone;
}

void HttpFetcher::Report(const ProgressSink& progress, int32_t value) {
  if (!progress || value == lastProgress) return;
  lastProgress = value;
  progress(value);
}

int32_t HttpFetcher::DownloadFileInProcess(const CString& url, const CString& path, const ProgressSink& progress) {
  keepGoing = true;
  Report(progress, 0);
  Transfer t;
  t.fetcher = this;
  t.deliver = DeliverFile;
  t.path = platform::ToUtf8(path.str());
  t.progress = &progress;
  t.report = [](Transfer& transfer, int32_t value) { transfer.fetcher->Report(*transfer.progress, value); };
  curl_slist* headers = RequestHeaders();
  CURL* curl = headers ? OpenRequest(url, limits, headers, &t) : nullptr;
  if (!curl) {
    FreeHeaders(headers);
    return kFetchNoHandle;
  }
  t.curl = curl;
  Report(progress, 2);
  CURLcode rc = Curl().easy_perform(curl);
  bool ok = rc == CURLE_OK;
  // The last, shorter chunk; an empty body still makes an (empty) file.
  if (ok && !t.pending.empty()) ok = DeliverFile(t, t.pending.data(), t.pending.size());
  if (ok && t.fd < 0) ok = OpenDownloadFile(t);
  Curl().easy_cleanup(curl);
  FreeHeaders(headers);
  if (t.fd >= 0 && close(t.fd) != 0) {
    ok = false;
    t.diskFull = t.diskFull || IsDiskFull(errno);
  }
  if (!ok || t.stopped || t.failed) {
    if (t.fd >= 0) unlink(t.path.c_str());
    return t.stopped ? kFetchStopped : t.diskFull ? kFetchDiskFull : kFetchFailed;
  }
  Report(progress, 100);
  return keepGoing ? kFetchDone : kFetchStopped;
}

}  // namespace app
