#include "toolkit/controls/control_classes.h"

#include <cwchar>

#include "toolkit/controls/ccheck_button.h"
#include "toolkit/controls/ccolor_button.h"
#include "toolkit/controls/chelp_button.h"
#include "toolkit/controls/cicon_button.h"
#include "toolkit/controls/cimage_button.h"
#include "toolkit/controls/cswitch_button.h"
#include "toolkit/controls/ctext_button.h"
#include "toolkit/controls/ctimer_button.h"
#include "toolkit/controls/mbutton.h"
#include "toolkit/controls/mbutton2.h"
#include "toolkit/controls/medit.h"
#include "toolkit/controls/menu_item.h"
#include "toolkit/controls/mpicture.h"
#include "toolkit/controls/mprogress.h"
#include "toolkit/controls/mscroll.h"
#include "toolkit/controls/mslider.h"
#include "toolkit/controls/mtext.h"
#include "toolkit/core/carea.h"

namespace Zelvo {

namespace {

MControl* CreateCArea(MObject* owner, UINT id, CRect rect, const ControlArgs& args) {
  return new CArea(owner, id, rect, args.visible, args.enabled);
}

MControl* CreateMText(MObject* owner, UINT id, CRect rect, const ControlArgs& args) {
  return new MText(owner, id, rect, args.title, args.visible);
}

// Classes constructed with (title, visible, enabled) after (owner, id, rect).
template <typename T>
MControl* CreateTitled(MObject* owner, UINT id, CRect rect, const ControlArgs& args) {
  return new T(owner, id, rect, args.title, args.visible, args.enabled);
}

// Classes constructed with (visible, enabled) after (owner, id, rect).
template <typename T>
MControl* CreateUntitled(MObject* owner, UINT id, CRect rect, const ControlArgs& args) {
  return new T(owner, id, rect, args.visible, args.enabled);
}

// Classes constructed with only (visible) after (owner, id, rect).
template <typename T>
MControl* CreateVisible(MObject* owner, UINT id, CRect rect, const ControlArgs& args) {
  return new T(owner, id, rect, args.visible);
}

struct BuiltClass {
  const wchar_t* name;
  MControl* (*create)(MObject* owner, UINT id, CRect rect, const ControlArgs& args);
};

// The classes that exist today; a class joins the factories by adding its line here (and its
// name to the factories' table). The buttons that other widgets construct themselves (MButton3,
// UpgradeButton, DownloadButton, CColorButton2, CColorButton3, CRadioButton2) are not made by
// name. The scroll bars are made by name only by the containers that own them: the factories'
// table does not accept their names.
constexpr BuiltClass kBuiltClasses[] = {
    {L"CArea", &CreateCArea},
    {L"MText", &CreateMText},
    {L"MPicture", &CreateUntitled<MPicture>},
    {L"MButton", &CreateTitled<MButton>},
    {L"CImageButton", &CreateTitled<CImageButton>},
    {L"CTextButton", &CreateTitled<CTextButton>},
    {L"CCheckButton", &CreateTitled<CCheckButton>},
    {L"CRadioButton", &CreateTitled<CRadioButton>},
    {L"CColorButton", &CreateUntitled<CColorButton>},
    {L"CSwitchButton", &CreateUntitled<CSwitchButton>},
    {L"CIconButton", &CreateTitled<CIconButton>},
    {L"CTimerButton", &CreateTitled<CTimerButton>},
    {L"CHelpButton", &CreateTitled<CHelpButton>},
    {L"MButton2", &CreateTitled<MButton2>},
    {L"CImageButton2", &CreateTitled<CImageButton2>},
    {L"MProgress", &CreateUntitled<MProgress>},
    {L"MSlider", &CreateUntitled<MSlider>},
    {L"MSlider2", &CreateUntitled<MSlider2>},
    {L"MEdit", &CreateTitled<MEdit>},
    {L"MenuItem", &CreateTitled<MenuItem>},
    {L"CScrollVertical", &CreateVisible<CScrollVertical>},
    {L"CScrollHorizontal", &CreateVisible<CScrollHorizontal>},
};

}  // namespace

MControl* BuildControlClass(const wchar_t* className, MObject* owner, UINT id, CRect rect, const ControlArgs& args) {
  if (className == nullptr) return nullptr;
  for (const BuiltClass& built : kBuiltClasses) {
    if (std::wcscmp(built.name, className) == 0) return built.create(owner, id, rect, args);
  }
  return nullptr;
}

}  // namespace Zelvo
