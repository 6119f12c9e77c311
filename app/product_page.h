// The product web page and the desktop's browser.
#pragma once

#include <string>

namespace app {

// The product page's address (a build setting, -DVQ_PRODUCT_PAGE=...).
std::string ProductPageUrl();

// Opens `url` with the desktop's default handler (xdg-open) without waiting for it; a failure is
// not reported.
void OpenInBrowser(const std::string& url);

}  // namespace app
