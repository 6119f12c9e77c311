/*
 * Checks for newer software and firmware. A short version document is fetched from the update
 * host, trimmed, validated, stored in UpdateState, and compared with the running version or the
 * cooler's firmware. UpdateHost uses a configured host only when IsValidUpdateHost accepts it.
 * ForHost builds the base URLs the checks and the installer share.
 */
#include "app/version_check.h"

#include <cwchar>
#include <cwctype>
#include <string>

#include "app/app_identity.h"
#include "app/settings_store.h"

#ifndef VQ_UPDATE_HOST
#error "the build names the update host (VQ_UPDATE_HOST)"
#endif

namespace app {

namespace {

// A version document longer than this (an error page, say) is not one.
constexpr size_t kMaxDocumentUnits = 10;

bool Accepted(const CString& text) {
  const size_t units = platform::Utf16Length(text.str());
  // The untrimmed body is measured in UTF-16 units, so surrounding whitespace counts toward the
  // limit of 10.
  return units >= 1 && units <= kMaxDocumentUnits;
}

std::wstring Trimmed(const std::wstring& text) {
  const auto blank = [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// One or more runs of decimal digits, joined by single dots when `dotted`.
bool IsNumbers(const std::wstring& text, bool dotted) {
  // A dot is valid only right after a digit, and the text only when it ends on one: "1.20" passes,
  // while "1..2", ".1", "1." and empty text fail. With dotted false, any dot fails.
  bool afterDigit = false;
  for (wchar_t c : text) {
    if (IsDigit(c)) {
      afterDigit = true;
    } else if (dotted && c == L'.' && afterDigit) {
      afterDigit = false;
    } else {
      return false;
    }
  }
  return afterDigit;
}

}  // namespace

bool IsValidUpdateHost(const std::string& host) {
  if (host.empty() || host.size() > 260) return false;
  const size_t colon = host.find(':');
  const std::string name = host.substr(0, colon);
  if (name.empty() || name.size() > 253 || name.front() == '.' || name.front() == '-' || name.back() == '.')
    return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!ok) return false;
  }
  // A leading dot or hyphen, a trailing dot and an empty label are refused. Only the first colon
  // splits off the port, so a second colon lands in the port and fails the digit test.
  if (name.find("..") != std::string::npos) return false;
  if (colon == std::string::npos) return true;
  const std::string port = host.substr(colon + 1);
  if (port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  const long number = std::stol(port);
  return number >= 1 && number <= 65535;
}

CString UpdateHost() {
  const CString configured = ReadSettingText(kUpdateHostSetting);
  // An empty setting, or one that fails validation, falls back to the host the build defines.
  if (!configured.IsEmpty() && IsValidUpdateHost(platform::ToUtf8(configured.str()))) return configured;
  return CString(platform::FromUtf8(VQ_UPDATE_HOST));
}

bool SilentChecksEnabled() {
  const CString text = ReadSettingText(kCheckUpdatesSetting);
  // An unset value means the checks are enabled; only a value that parses to zero turns them off.
  return text.IsEmpty() || ParseSettingInteger(text) != 0;
}

UpdateState UpdateState::ForHost(const CString& host) {
  UpdateState state;
  state.softwareBaseUrl = L"https://" + host + L"/m27x/software/";
  state.firmwareBaseUrl = L"https://" + host + L"/m27x/firmware/";
  state.currentVersion = kProgramVersion;
  return state;
}

CString SoftwareVersionDocument(const CString& body) {
  const std::wstring text = Trimmed(body.str());
  return IsNumbers(text, true) ? CString(text) : CString();
}

CString FirmwareVersionDocument(const CString& body) {
  const std::wstring text = Trimmed(body.str());
  return IsNumbers(text, false) ? CString(text) : CString();
}

std::vector<CString> SplitString(const CString& s, const CString& separator) {
  std::vector<CString> pieces;
  const std::wstring& text = s.str();
  const std::wstring& sep = separator.str();
  // An empty separator would match at the same place forever, so the whole string is returned as
  // one piece.
  if (sep.empty()) return {s};
  size_t from = 0;
  for (size_t at; (at = text.find(sep, from)) != std::wstring::npos; from = at + sep.size())
    pieces.emplace_back(text.substr(from, at - from));
  pieces.emplace_back(text.substr(from));
  return pieces;
}

int32_t CompareVersions(const CString& a, const CString& b) {
  const std::vector<CString> x = SplitString(a, L".");
  const std::vector<CString> y = SplitString(b, L".");
  // A different number of parts gives 2, which the software check treats as newer, as it does 1:
  // "1.2" against "1.2.0" offers the update.
  if (x.size() != y.size()) return 2;
  for (size_t i = 0; i < x.size(); ++i) {
    const int32_t p = ParseSettingInteger(x[i]);
    const int32_t q = ParseSettingInteger(y[i]);
    // The sign is from a's side: -1 when a is newer, 1 when b is newer.
    if (p > q) return -1;
    if (p < q) return 1;
  }
  return 0;
}

void CheckSoftwareVersion(UpdateState& state, int32_t taskCode, const CheckResultSink& post) {
  CString text;
  HttpFetcher fetcher;
  fetcher.limits = state.limits;
  fetcher.helperProgram = state.fetchHelper;
  fetcher.FetchText(state.softwareBaseUrl + L"version", text);  // a failure leaves the text empty
  if (!Accepted(text)) return;
  const CString version = SoftwareVersionDocument(text);
  if (version.IsEmpty()) return;
  state.latestSoftwareVersion = version;
  const int32_t r = CompareVersions(state.currentVersion, version);
  const bool newer = r == 1 || r == 2;
  // A plain check always posts kind 1, with the newer flag 0 or 1; a silent check posts only when
  // the version is newer.
  if ((taskCode == TASK_CHECK_SOFTWARE || newer) && post) post(1, newer ? 1 : 0, version);
}

void CheckFirmwareVersion(UpdateState& state, int32_t taskCode, const FirmwareQuery& query,
                          const CheckResultSink& post) {
  // Cleared first, so a failed fetch or a bad document leaves no stale version for the firmware
  // install to use.
  state.latestFirmwareVersion.Empty();
  CString text;
  HttpFetcher fetcher;
  fetcher.limits = state.limits;
  fetcher.helperProgram = state.fetchHelper;
  fetcher.FetchText(state.firmwareBaseUrl + L"version", text);
  if (!Accepted(text)) return;
  const CString document = FirmwareVersionDocument(text);
  if (document.IsEmpty()) return;
  state.latestFirmwareVersion = document;
  int version = -1;
  if (!query || !query(version)) version = -1;
  // The document's decimal digits are the cooler's hexadecimal digits: 106 is version 0x0106.
  wchar_t hex[16] = L"";
  // A cooler reporting 262 (0x106) formats as "106", so a document "107" counts as newer and "106"
  // does not.
  if (version >= 0) std::swprintf(hex, 16, L"%x", static_cast<unsigned>(version));
  const bool newer = version >= 0 && ParseSettingInteger(document) > ParseSettingInteger(hex);
  if ((taskCode == TASK_CHECK_FIRMWARE || newer) && post) post(2, newer ? 1 : 0, document);
}

}  // namespace app
