#include "app/product_page.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/system/child_process.h"

#ifndef VQ_PRODUCT_PAGE
#define VQ_PRODUCT_PAGE "https://www.velmora-quillon.com/velmoraquillon.html"
#endif

extern char** environ;

namespace app {

std::string ProductPageUrl() { return VQ_PRODUCT_PAGE; }

void OpenInBrowser(const std::string& url) {
  // A shell that puts xdg-open in the background and ends at once, so the browser is never our
  // child and the wait below is short. The address reaches it as $1, never as script text.
  const char* argv[] = {"/bin/sh", "-c", "xdg-open \"$1\" >/dev/null 2>&1 &", "sh", url.c_str(), nullptr};
  posix_spawnattr_t attributes;
  platform::InitChildSpawnAttributes(&attributes);
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/sh", nullptr, &attributes, const_cast<char**>(argv), environ) == 0)
    waitpid(pid, nullptr, 0);
  posix_spawnattr_destroy(&attributes);
}

}  // namespace app
