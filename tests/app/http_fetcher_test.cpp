#include "app/http_fetcher.h"
#include "app/fetch_helper.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "update_server.h"

namespace {

using test_support::ReadText;
using test_support::ScopedEnv;
using test_support::TempFolder;
using test_support::UpdateServer;
using test_support::WriteText;

CString Wide(const std::string& text) { return CString(platform::FromUtf8(text)); }

// Every case runs twice: the transfer in this process, and through the fetch helper program,
// which must give the same results, texts, files and progress.
class HttpFetcherTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.ready()) << "the test server did not start"; }

  static app::HttpFetcher MakeFetcher() {
    app::HttpFetcher fetcher;
    if (GetParam()) fetcher.helperProgram = VQ_FETCH_HELPER;
    return fetcher;
  }

  UpdateServer server_;
  TempFolder folder_{"fetch"};
};

TEST_P(HttpFetcherTest, FetchTextTakesTheBodyUpToItsFirstZeroByte) {
  const struct {
    const char* what;
    std::string body;
    std::wstring text;
  } cases[] = {
      {"plain", "1.0.0.22", L"1.0.0.22"},
      {"line end kept", "1.0.0.22\r\n", L"1.0.0.22\r\n"},
      {"byte-order mark kept",
       "\xEF\xBB\xBF"
       "106",
       L"\xFEFF"
       L"106"},
      {"zero byte ends it", std::string("1.0\0garbage", 11), L"1.0"},
      {"UTF-8", "v\xC3\xA9", L"v\xE9"},
      {"empty", "", L""},
  };
  for (const auto& c : cases) {
    server_.Put("/doc", c.body);
    app::HttpFetcher fetcher = MakeFetcher();
    CString out = L"unchanged";
    EXPECT_EQ(fetcher.FetchText(Wide(server_.url("/doc")), out), app::kFetchDone) << c.what;
    EXPECT_EQ(out.str(), c.text) << c.what;
  }
}

TEST_P(HttpFetcherTest, ErrorStatusesAndUntrustedServersFetchNothing) {
  app::HttpFetcher fetcher = MakeFetcher();
  for (const char* path : {"/status/404/version", "/status/500/version", "/missing/version"}) {
    CString out = L"unchanged";
    EXPECT_EQ(fetcher.FetchText(Wide(server_.url(path)), out), app::kFetchFailed) << path;
    EXPECT_EQ(out, L"unchanged") << path;
  }
  server_.Put("/doc", "1.0.0.22");
  CString out = L"unchanged";
  {
    // Certificates are checked: a bundle without the server's certificate refuses it.
    const std::string other = folder_.path() + "/other.pem";
    WriteText(other, "");
    ScopedEnv bundle("CURL_CA_BUNDLE", other);
    EXPECT_EQ(fetcher.FetchText(Wide(server_.url("/doc")), out), app::kFetchFailed);
    EXPECT_EQ(out, L"unchanged");
  }
  {
    // SSL_CERT_FILE serves when CURL_CA_BUNDLE is not set.
    ScopedEnv noBundle("CURL_CA_BUNDLE", "");
    ScopedEnv certFile("SSL_CERT_FILE", server_.certificate());
    EXPECT_EQ(fetcher.FetchText(Wide(server_.url("/doc")), out), app::kFetchDone);
    EXPECT_EQ(out, L"1.0.0.22");
  }
}

std::string Body(size_t size) {
  std::string body;
  for (size_t i = 0; i < size; ++i) body += static_cast<char>(i * 131 % 251);
  return body;
}

TEST_P(HttpFetcherTest, DownloadReportsProgressByBytesAndNeverAbove100) {
  const std::string body = Body(25000);
  server_.Put("/m27x/software/Software-1.0.0.22.zip", body);
  const std::string path = folder_.path() + "/archive.zip";
  app::HttpFetcher fetcher = MakeFetcher();
  std::vector<int32_t> seen;
  const app::ProgressSink sink = [&](int32_t p) { seen.push_back(p); };
  // Chunks of 10240 bytes: 10 + 90 * 10240 / 25000 = 46, then 83, then 100. The first 0 is not reported: it repeats the
  // fetcher's last value.
  ASSERT_EQ(fetcher.DownloadFile(Wide(server_.url("/m27x/software///Software-1.0.0.22.zip")), Wide(path), sink),
            app::kFetchDone);
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 8, 10, 46, 83, 100}));
  EXPECT_EQ(ReadText(path), body);

  // The same fetcher starts its next download from 100, so 0 is reported; without a length there is nothing between 10
  // and 100.
  server_.Put("/plain.bin", body);
  seen.clear();
  ASSERT_EQ(fetcher.DownloadFile(Wide(server_.url("/nolength/plain.bin")), Wide(path), sink), app::kFetchDone);
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 2, 8, 10, 100}));
  EXPECT_EQ(ReadText(path), body);

  // No sink: nothing reported and the last value stays.
  fetcher.lastProgress = 55;
  ASSERT_EQ(fetcher.DownloadFile(Wide(server_.url("/plain.bin")), Wide(path), app::ProgressSink()), app::kFetchDone);
  EXPECT_EQ(fetcher.lastProgress, 55);

  // An empty body makes an empty file.
  server_.Put("/empty.bin", "");
  seen.clear();
  ASSERT_EQ(fetcher.DownloadFile(Wide(server_.url("/empty.bin")), Wide(path), sink), app::kFetchDone);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  for (int32_t p : seen) EXPECT_LE(p, 100);
}

TEST_P(HttpFetcherTest, FailedDownloadsSaveNothing) {
  const std::string path = folder_.path() + "/archive.zip";
  app::HttpFetcher fetcher = MakeFetcher();
  // A short stall limit; the assertion is about the outcome, not the time it took.
  fetcher.limits.lowSpeedSeconds = 1;
  fetcher.limits.lowSpeedBytesPerSecond = 50000;
  fetcher.limits.connectTimeoutSeconds = 5;
  for (const char* url : {"/status/404/a.zip", "/status/500/a.zip", "/missing.zip", "/silent/a.zip", "/stall/a.zip"}) {
    WriteText(path, "earlier file");
    std::vector<int32_t> seen;
    EXPECT_EQ(fetcher.DownloadFile(Wide(server_.url(url)), Wide(path), [&](int32_t p) { seen.push_back(p); }),
              app::kFetchFailed)
        << url;
    const bool stalled = std::string(url).rfind("/stall", 0) == 0;
    // An error answer leaves an earlier file alone; a transfer broken off removes what it wrote.
    if (stalled) {
      EXPECT_FALSE(std::filesystem::exists(path)) << url;
    } else {
      EXPECT_EQ(ReadText(path), "earlier file") << url;
    }
    for (int32_t p : seen) EXPECT_NE(p, 100) << url;
  }
  // Nothing listens on the port any more once a server has gone: refused, no file.
  std::filesystem::remove(path);
  EXPECT_EQ(fetcher.DownloadFile(L"https://127.0.0.1:1/a.zip", Wide(path), app::ProgressSink()), app::kFetchFailed);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A server that sends a byte now and then stays above any low-speed limit, and one that sends
// its headers and then nothing is let go only when the low-speed time runs out; the overall
// deadline ends both: a text document's after a few seconds, a download's after a time in
// proportion to its length. The limits here are short, and the low-speed time long enough that
// only the deadline can end the transfers.
TEST_P(HttpFetcherTest, EveryTransferHasAnOverallDeadline) {
  app::HttpFetcher fetcher = MakeFetcher();
  fetcher.limits.lowSpeedSeconds = 3600;
  fetcher.limits.textDeadlineSeconds = 2;
  const std::string version = "/m27x/software/version";
  server_.Put(version, std::string(64, '1'));  // 32 seconds at 2 bytes a second
  for (const char* kind : {"drip", "hang"}) {
    server_.Mark(version, kind);
    CString out = L"unchanged";
    EXPECT_EQ(fetcher.FetchText(Wide(server_.url(version)), out), app::kFetchFailed) << kind;
    EXPECT_EQ(out, L"unchanged") << kind;
    server_.Unmark(version, kind);
  }

  // 200 bytes: 1 second and 200 / 100, 3 seconds in all.
  fetcher.limits.downloadBaseSeconds = 1;
  fetcher.limits.downloadBytesPerSecond = 100;
  const std::string body = Body(200);
  server_.Put("/slow.zip", body);
  const std::string path = folder_.path() + "/slow.zip";
  for (const char* kind : {"drip", "hang"}) {
    server_.Mark("/slow.zip", kind, "4");  // 50 seconds for the drip
    std::vector<int32_t> seen;
    EXPECT_EQ(fetcher.DownloadFile(Wide(server_.url("/slow.zip")), Wide(path), [&](int32_t p) { seen.push_back(p); }),
              app::kFetchFailed)
        << kind;
    EXPECT_FALSE(std::filesystem::exists(path)) << kind;
    for (int32_t p : seen) EXPECT_NE(p, 100) << kind;
    server_.Unmark("/slow.zip", kind);
  }
  // A download that keeps the rate is whole: 200 bytes at 100 a second, with 1 + 200 / 20 seconds.
  fetcher.limits.downloadBytesPerSecond = 20;
  server_.Mark("/slow.zip", "drip", "100");
  EXPECT_EQ(fetcher.DownloadFile(Wide(server_.url("/slow.zip")), Wide(path), app::ProgressSink()), app::kFetchDone);
  EXPECT_EQ(ReadText(path), body);
  // The server did misbehave each time, and each answer ended with its client (seen by the
  // server a little later, perhaps after the next answer began).
  const auto sortedLog = [&] {
    std::istringstream in(server_.RequestLog());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  const std::vector<std::string> expected = {"begin /m27x/software/version", "begin /m27x/software/version",
                                             "begin /slow.zip",
                                             "begin /slow.zip",
                                             "begin /slow.zip",
                                             "end /m27x/software/version",
                                             "end /m27x/software/version",
                                             "end /slow.zip",
                                             "end /slow.zip",
                                             "end /slow.zip"};
  for (int i = 0; i < 300 && sortedLog() != expected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(sortedLog(), expected);
}

TEST_P(HttpFetcherTest, ADownloadLongerThanTheFreeSpaceIsADiskFullAndLeavesTheEarlierFile) {
  // 2^50 bytes announced: more than any disk this runs on.
  server_.Put("/m27x/software/Software-1.0.0.22.zip", "");
  server_.Mark("/m27x/software/Software-1.0.0.22.zip", "huge");
  const std::string path = folder_.path() + "/archive.zip";
  WriteText(path, "earlier file");
  app::HttpFetcher fetcher = MakeFetcher();
  std::vector<int32_t> seen;
  EXPECT_EQ(fetcher.DownloadFile(Wide(server_.url("/m27x/software/Software-1.0.0.22.zip")), Wide(path),
                                 [&](int32_t p) { seen.push_back(p); }),
            app::kFetchDiskFull);
  EXPECT_EQ(ReadText(path), "earlier file");
  for (int32_t p : seen) EXPECT_LT(p, 8) << "the file was never begun";
}

TEST_P(HttpFetcherTest, ClearingKeepGoingStopsTheTransfer) {
  server_.Put("/big.bin", Body(100000));
  const std::string path = folder_.path() + "/big.bin";
  app::HttpFetcher fetcher = MakeFetcher();
  std::vector<int32_t> seen;
  const int32_t result = fetcher.DownloadFile(Wide(server_.url("/big.bin")), Wide(path), [&](int32_t p) {
    seen.push_back(p);
    if (p > 10) fetcher.keepGoing = false;
  });
  EXPECT_EQ(result, app::kFetchStopped);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_FALSE(seen.empty());
  EXPECT_LT(seen.back(), 100);
}

TEST(FetchHelperTest, AMissingHelperIsNoHandleAndABadCommandLineIsRefused) {
  app::HttpFetcher fetcher;
  fetcher.helperProgram = "/nonexistent/velmora-quillon-fetch";
  CString out = L"unchanged";
  EXPECT_EQ(fetcher.FetchText(L"https://127.0.0.1:1/version", out), app::kFetchNoHandle);
  EXPECT_EQ(out, L"unchanged");
  // A program that is not the helper: it answers nothing the fetcher understands.
  fetcher.helperProgram = "/bin/true";
  EXPECT_EQ(fetcher.FetchText(L"https://127.0.0.1:1/version", out), app::kFetchFailed);
  EXPECT_EQ(out, L"unchanged");
  fetcher.helperProgram = "/bin/echo";
  EXPECT_EQ(fetcher.DownloadFile(L"https://127.0.0.1:1/a.zip", L"/nonexistent/a.zip", app::ProgressSink()),
            app::kFetchFailed);

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {},
           {"text"},
           {"text", "u", "1", "2", "3"},
           {"text", "u", "1", "2", "3", "4", "5"},
           {"file", "u", "p", "1", "2", "3", "4"},
           {"file", "u", "p", "1", "2", "3", "4", "x"},
           {"text", "u", "-1", "1", "1", "5"},
           {"text", "u", "1", "1", "1", "-5"},
           {"copy", "u", "1", "1", "1", "1"}}) {
    std::vector<char*> argv{const_cast<char*>("velmora-quillon-fetch")};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::RunFetchHelper(static_cast<int>(argv.size() - 1), argv.data()), 2) << args.size();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("usage:"), std::string::npos);
  }
}

// A write that finds the file system full: the helper downloads onto a tmpfs of 64 KB of its own
// (a mount namespace made by unshare, which needs user namespaces or root).
TEST(FetchHelperTest, AFullFileSystemIsADiskFull) {
  UpdateServer server;
  ASSERT_TRUE(server.ready()) << "the test server did not start";
  server.Put("/big.bin", Body(300000));
  TempFolder folder("fetch-full");
  const std::string mount = folder.path() + "/small";
  std::filesystem::create_directories(mount);
  const std::string command = "unshare --mount --map-root-user sh -c 'mount -t tmpfs -o size=64k tmpfs \"$0\" "
                              "2>/dev/null || exit 77; exec \"$@\"' '" +
                              mount + "' '" + std::string(VQ_FETCH_HELPER) + "' file '" + server.url("/nolength/big.bin") +
                              "' '" + mount + "/big.bin' 20 1 30 60 16384";
  FILE* helper = popen(command.c_str(), "r");
  ASSERT_NE(helper, nullptr);
  std::string said;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, helper)) > 0;) said.append(buffer, n);
  const int status = pclose(helper);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace with a tmpfs here";
  // No length is announced, so only the writes find out: the 64 KB fill up part-way.
  EXPECT_NE(said.find("D -3 0\n"), std::string::npos) << said;
  EXPECT_NE(said.find("P 10\n"), std::string::npos) << "the file was begun: " << said;
}

INSTANTIATE_TEST_SUITE_P(Transfer, HttpFetcherTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "ThroughHelper" : "InProcess";
                         });

}  // namespace
