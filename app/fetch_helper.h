// Transfers made by the fetch helper program, a short-lived process of its own: the program asks
// for one document or one file, the helper makes the transfer with the in-process HttpFetcher
// and reports on its standard output:
//   "P <value>\n"            a progress value of a download, as the in-process fetch reports it
//   "D <result> <length>\n"  the result code, then <length> bytes of text (a text fetch only)
#pragma once

#include "app/http_fetcher.h"

namespace app {

// The helper program's file name, next to the program.
constexpr const char* kFetchHelperName = "velmora-quillon-fetch";

// Run by HttpFetcher when its helperProgram is set. Clearing keepGoing ends the helper within a
// tenth of a second and gives kFetchStopped; a helper that cannot be started gives
// kFetchNoHandle, one that ends without a result kFetchFailed.
int32_t FetchTextThroughHelper(HttpFetcher& fetcher, const CString& url, CString& out);
int32_t DownloadFileThroughHelper(HttpFetcher& fetcher, const CString& url, const CString& path,
                                  const ProgressSink& progress);

// The helper program's main: "text URL CONNECT LOW-BYTES LOW-SECONDS DEADLINE" or
// "file URL PATH CONNECT LOW-BYTES LOW-SECONDS BASE-SECONDS BYTES-PER-SECOND" (FetchLimits).
// Exit code 0 once a result was written, 2 on a bad command line.
int RunFetchHelper(int argc, char** argv);

}  // namespace app
