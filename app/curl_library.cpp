/*
 * Loads libcurl at run time with dlopen and looks up the seven easy and slist functions the update
 * checks call, storing them in one CurlLibrary table. LoadCurl builds that table once through
 * std::call_once, and every thread gets the same pointer. The pointer is null when the library
 * cannot be opened or any function is missing. The library handle is never closed, so the stored
 * function pointers stay valid for the whole process.
 */
#include "app/curl_library.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "platform/base/report.h"

namespace app {

namespace {

template <typename F>
bool Resolve(void* library, const char* name, F& out) {
  // dlsym gives a plain object pointer, so it is cast to the member's function pointer type F.
  out = reinterpret_cast<F>(dlsym(library, name));
  return out != nullptr;
}

CurlLibrary* Open() {
  // RTLD_NOW resolves every symbol while loading, so a missing dependency fails here and not on
  // the first fetch; RTLD_LOCAL keeps libcurl's symbols out of later global lookups.
  void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    platform::ReportSystemFailure(std::string("libcurl cannot be loaded for the update checks: ") + (why ? why : "unknown"));
    return nullptr;
  }
  auto* api = new CurlLibrary();  // kept for the life of the process, as the library is
  // The && chain stops at the first name that is missing, and the report does not say which one.
  const bool all = Resolve(library, "curl_easy_init", api->easy_init) &&
                   Resolve(library, "curl_easy_setopt", api->easy_setopt) &&
                   Resolve(library, "curl_easy_perform", api->easy_perform) &&
                   Resolve(library, "curl_easy_getinfo", api->easy_getinfo) &&
                   Resolve(library, "curl_easy_cleanup", api->easy_cleanup) &&
                   Resolve(library, "curl_slist_append", api->slist_append) &&
                   Resolve(library, "curl_slist_free_all", api->slist_free_all);
  if (!all) {
    platform::ReportSystemFailure("libcurl lacks a function the update checks use");
    delete api;
    return nullptr;
  }
  return api;
}

}  // namespace

const CurlLibrary* LoadCurl() {
  // The program's only libcurl handle: loaded once, by whichever thread fetches first.
  static std::once_flag once;
  static const CurlLibrary* loaded = nullptr;
  // A null result is remembered too: a failed load is neither retried nor reported a second time.
  std::call_once(once, [] { loaded = Open(); });
  return loaded;
}

}  // namespace app
