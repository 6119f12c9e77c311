// libcurl, loaded on the first fetch rather than linked: most runs never fetch, and a linked
// libcurl maps its TLS, Kerberos, LDAP and SSH libraries into every run (about 5 MB resident).
#pragma once

#include <curl/curl.h>

namespace app {

struct CurlLibrary {
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

// The library's functions; null (and one line on standard error, once) when it cannot be
// loaded: every fetch then fails as if no connection could be made.
const CurlLibrary* LoadCurl();

}  // namespace app
