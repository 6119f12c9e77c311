/*
 * Keeps one constant table of control class names, each with its constructor argument pattern and
 * the factory levels that accept it. It turns a name plus the raw (title, p1, p2) arguments into a
 * built control. Lookups filter by level first and then compare names exactly, and
 * ResolveControlArgs maps the raw arguments by pattern. ConstructControl chains lookup, resolution
 * and BuildControl, which passes the work to the function pointer stored in the shared toolkit
 * state. Nothing is built until InstallControlBuilder has run.
 */
#include "toolkit/core/control_factory.h"

#include <cwchar>

#include "toolkit/core/toolkit_state.h"

namespace Zelvo {

namespace {

using P = ControlPattern;

// Window factory's order first (both levels), then the window-only and container-only names.
constexpr ControlClassEntry kEntries[] = {
    {L"CArea", P::V1, true, true, false},
    {L"MText", P::T, true, true, false},
    {L"MPicture", P::VE, true, true, false},
    {L"CPhotoFrame", P::VE, true, true, false},
    {L"CSliderPicture", P::VE, true, true, false},
    {L"CGifPicture", P::VE, true, true, false},
    {L"MProgress", P::VE, true, true, false},
    {L"MSlider", P::VE, true, true, false},
    {L"MLevelCtrl", P::VE, true, true, false},
    {L"MButton", P::TVE, true, true, false},
    {L"CImageButton", P::TVE, true, true, false},
    {L"CTextButton", P::TVE, true, true, false},
    {L"CCheckButton", P::TVE, true, true, false},
    {L"CRadioButton", P::TVE, true, true, false},
    {L"CColorButton", P::VE, true, true, false},
    {L"MSpinButton", P::VE, true, true, false},
    {L"CSpinButton", P::VE, true, true, true},
    {L"CSwitchButton", P::VE, true, true, false},
    {L"CIconButton", P::TVE, true, true, false},
    {L"CTimerButton", P::TVE, true, true, false},
    {L"CHelpButton", P::TVE, true, true, false},
    {L"MEdit", P::TVE, true, true, false},
    {L"MRichEdit", P::TVE, true, true, true},
    {L"MEditEx", P::TVE, true, true, true},
    {L"MComboBox", P::VE, true, true, false},
    {L"MTabCtrl", P::VE, true, true, false},
    {L"MTabLayout", P::V, true, true, false},
    {L"MListBox", P::V, true, true, false},
    {L"MPalette", P::V, true, true, false},
    {L"CColorPalette", P::V, true, true, false},
    {L"CColorSelect", P::V, true, true, false},
    {L"CirclePalette", P::V1, true, true, false},
    {L"MenuItem", P::TV1, true, true, false},
    {L"KeyboardCtrl", P::V, true, true, false},
    {L"CDeviceCtrl", P::V1, true, true, false},
    {L"CFanDevCtrl", P::V1, true, true, false},
    {L"MButton2", P::TV1, true, true, false},
    {L"CImageButton2", P::TV1, true, true, false},
    {L"CTabCtrl2", P::V1, true, true, false},
    {L"CTabCtrlEx", P::V1, true, true, false},
    {L"CTabCtrl5", P::V1, true, true, false},
    {L"CHomeFuncCtrl", P::V1, true, true, false},
    {L"CComboBoxList", P::V1, true, false, false},
    {L"KeyFuncControl", P::V, false, true, false},
    {L"DListBox", P::V, false, true, false},
    {L"CRecordList", P::V, false, true, false},
    {L"UpgradeButton", P::TV1, false, true, false},
    {L"DownloadButton", P::TV1, false, true, false},
    {L"DPIControl", P::V, false, true, false},
    {L"MouseKeyCtrl", P::V, false, true, false},
    {L"MouseCtrl", P::V, false, true, false},
    {L"MouseLight", P::V, false, true, false},
    {L"ArchivedCtrl", P::V1, false, true, false},
    {L"LightCtrl", P::V1, false, true, false},
    {L"DevChannelCtrl", P::V1, false, true, false},
    {L"ThemeColor", P::V1, false, true, false},
    {L"MButton3", P::T11, false, true, false},
    {L"CColorButton2", P::V1, false, true, false},
    {L"MPaletteBar", P::V, false, true, false},
    {L"RGBColorEdit", P::TV1, false, true, false},
    {L"HexColorEdit", P::TV1, false, true, false},
    {L"CColorButton3", P::V1, false, true, false},
    {L"LightLayer", P::V1, false, true, false},
    {L"DevSelectCtrl", P::V1, false, true, false},
    {L"FanCountCtrl", P::V1, false, true, false},
    {L"LEDModeList", P::V1, false, true, false},
    {L"TabCtrl6", P::V1, false, true, false},
    {L"ClockCtrl", P::V1, false, true, false},
    {L"UsageRateCtrl", P::V1, false, true, false},
    {L"MSlider2", P::V1, false, true, false},
    {L"CaptureCtrl", P::V1, false, true, false},
    {L"ClockTypeCtrl", P::V1, false, true, false},
    {L"CHardwareInfoBkg", P::V1, false, true, false},
    {L"CHardwareInfo", P::V1, false, true, false},
    {L"SysInfoCtrl", P::V1, false, true, false},
    {L"LEDModeCtrl", P::V1, false, true, false},
    {L"LEDImageCtrl", P::V1, false, true, false},
    {L"CRadioButton2", P::TV1, false, true, false},
    {L"SysInfo2Ctrl", P::V1, false, true, false},
};

bool Accepts(const ControlClassEntry& entry, FactoryLevel level) {
  // The Window level reads the window flag; every other level reads the container flag.
  return level == FactoryLevel::Window ? entry.window : entry.container;
}

}  // namespace

// The pointers point into the static table, so they stay valid for the program's life; their order
// is the table's order.
std::vector<const ControlClassEntry*> FactoryEntries(FactoryLevel level) {
  std::vector<const ControlClassEntry*> result;
  for (const ControlClassEntry& entry : kEntries) {
    if (Accepts(entry, level)) result.push_back(&entry);
  }
  return result;
}

const ControlClassEntry* FindFactoryEntry(const wchar_t* className, FactoryLevel level) {
  // A null or empty name is rejected before any scan.
  if (className == nullptr || className[0] == L'\0') return nullptr;
  for (const ControlClassEntry& entry : kEntries) {
    // The match is case-sensitive and on the whole name: "carea" finds nothing, and
    // "UpgradeButton" at the Window level finds nothing because its window flag is false. The
    // first accepted match wins.
    if (Accepts(entry, level) && std::wcscmp(entry.name, className) == 0) return &entry;
  }
  return nullptr;
}

ControlArgs ResolveControlArgs(const ControlClassEntry& entry, const wchar_t* title, int p1, int p2) {
  // Starts from the struct defaults (no title, visible and enabled TRUE); mouse response is TRUE
  // for every pattern.
  ControlArgs args;
  args.mouseResponse = TRUE;
  switch (entry.pattern) {
    case P::T:
      args.title = title;
      // p1 is taken as a BOOL as it stands, so any nonzero value means visible.
      args.visible = p1;
      // Pattern T ignores p2 and always starts disabled.
      args.enabled = FALSE;
      break;
    case P::VE:
      args.visible = p1;
      args.enabled = p2;
      break;
    case P::TVE:
      args.title = title;
      args.visible = p1;
      args.enabled = p2;
      break;
    case P::V:
    // V and V1 resolve alike, and both ignore p2.
    case P::V1:
      args.visible = p1;
      args.enabled = TRUE;
      break;
    case P::TV1:
      args.title = title;
      args.visible = p1;
      args.enabled = TRUE;
      break;
    case P::T11:
      args.title = title;
      // T11 ignores both p1 and p2.
      args.visible = TRUE;
      args.enabled = TRUE;
      break;
  }
  // This runs after the switch, so it overrides every pattern: MEditEx (TVE) with p1 = 1 and p2 =
  // 0 resolves to visible 1, enabled TRUE.
  if (entry.startsEnabled) args.enabled = TRUE;
  return args;
}

MControl* ConstructControl(FactoryLevel level, MObject* owner, const wchar_t* className, UINT id, CRect rect,
                           const wchar_t* title, int p1, int p2) {
  const ControlClassEntry* entry = FindFactoryEntry(className, level);
  if (entry == nullptr) return nullptr;
  // The builder receives the table's own name string, not the caller's pointer. An unknown or
  // unaccepted name returns null before the builder is consulted.
  return BuildControl(entry->name, owner, id, rect, ResolveControlArgs(*entry, title, p1, p2));
}

// A later call replaces the earlier builder for every factory and every level.
void InstallControlBuilder(ControlBuilder builder) { ToolkitState().controlBuilder = builder; }

MControl* BuildControl(const wchar_t* className, MObject* owner, UINT id, CRect rect, const ControlArgs& args) {
  const ControlBuilder builder = ToolkitState().controlBuilder;
  // There is no table check here: any name goes to the builder, which decides whether it builds
  // it.
  if (builder == nullptr || className == nullptr) return nullptr;
  return builder(className, owner, id, rect, args);
}

}  // namespace Zelvo
