// The window-level and container-level factories: accepted names, argument patterns, which
// names build a class today, the two lists and their lookup, removal and clearing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>

#include "control_probe.h"
#include "toolkit/controls/ccheck_button.h"
#include "toolkit/controls/ccolor_button.h"
#include "toolkit/controls/chelp_button.h"
#include "toolkit/controls/cicon_button.h"
#include "toolkit/controls/cimage_button.h"
#include "toolkit/controls/cswitch_button.h"
#include "toolkit/controls/ctext_button.h"
#include "toolkit/controls/ctimer_button.h"
#include "toolkit/controls/mbutton2.h"
#include "toolkit/controls/medit.h"
#include "toolkit/controls/menu_item.h"
#include "toolkit/controls/mpicture.h"
#include "toolkit/controls/mtext.h"
#include "toolkit/core/carea.h"
#include "toolkit/core/control_factory.h"
#include "toolkit/core/mpanel.h"
#include "toolkit/window/paint_manager.h"

using Zelvo::ControlPattern;
using Zelvo::FactoryLevel;

namespace {

// Builds every accepted name at `level` with the same fixed arguments and keeps the names for
// which ConstructControl returns a non-null control. Each built control is deleted straight away;
// `delete` on a null pointer does nothing, so names that build nothing need no check.
std::set<std::wstring> NamesThatBuild(FactoryLevel level) {
  std::set<std::wstring> built;
  toolkit_test::RecordingOwner owner;
  for (const Zelvo::ControlClassEntry* entry : Zelvo::FactoryEntries(level)) {
    Zelvo::MControl* control =
        Zelvo::ConstructControl(level, &owner, entry->name, 5, CRect(0, 0, 10, 10), L"t", TRUE, TRUE);
    if (control != nullptr) built.insert(entry->name);
    delete control;
  }
  return built;
}

// Pins the size of each level's name list: 43 names at the window level and 78 at the container
// level. Adding or dropping a row at either level changes these counts.
TEST(FactoryTableTest, AcceptedNameCounts) {
  EXPECT_EQ(Zelvo::FactoryEntries(FactoryLevel::Window).size(), 43u);
  EXPECT_EQ(Zelvo::FactoryEntries(FactoryLevel::Container).size(), 78u);
}

// Matching is exact. A change of case, a trailing space, the empty string and a null pointer are
// all rejected. Some names exist at only one level, and MPanel and CScrollVertical exist at
// neither.
TEST(FactoryTableTest, NamesMatchExactlyAndPerLevel) {
  struct Case {
    const wchar_t* name;
    bool window;
    bool container;
  };
  const Case cases[] = {
      {L"CArea", true, true},          {L"carea", false, false},        {L"CAREA", false, false},
      {L"CArea ", false, false},       {L"", false, false},             {nullptr, false, false},
      {L"CComboBoxList", true, false}, {L"MButton3", false, true},      {L"SysInfo2Ctrl", false, true},
      {L"CHomeFuncCtrl", true, true},  {L"MPanel", false, false},       {L"CScrollVertical", false, false},
  };
  for (const Case& c : cases) {
    // Copies each wide character into a narrow one, which is enough for these ASCII names. The
    // null case is printed as "(null)" because `wcslen` must not be given a null pointer.
    SCOPED_TRACE(c.name ? std::string(c.name, c.name + wcslen(c.name)) : std::string("(null)"));
    EXPECT_EQ(Zelvo::FindFactoryEntry(c.name, FactoryLevel::Window) != nullptr, c.window);
    EXPECT_EQ(Zelvo::FindFactoryEntry(c.name, FactoryLevel::Container) != nullptr, c.container);
  }
}

TEST(FactoryTableTest, PatternsOfSampleRows) {
  struct Case {
    const wchar_t* name;
    ControlPattern pattern;
  };
  const Case cases[] = {
      {L"CArea", ControlPattern::V1},     {L"MText", ControlPattern::T},         {L"MPicture", ControlPattern::VE},
      {L"MButton", ControlPattern::TVE},  {L"MTabLayout", ControlPattern::V},    {L"MenuItem", ControlPattern::TV1},
      {L"MButton3", ControlPattern::T11}, {L"CRadioButton2", ControlPattern::TV1}, {L"CComboBoxList", ControlPattern::V1},
  };
  for (const Case& c : cases) {
    // Looks in the container list first and falls back to the window list. The fallback is needed
    // because CComboBoxList is accepted only at the window level, as the previous test shows.
    const auto* entry = Zelvo::FindFactoryEntry(c.name, FactoryLevel::Container);
    if (entry == nullptr) entry = Zelvo::FindFactoryEntry(c.name, FactoryLevel::Window);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->pattern, c.pattern);
  }
}

// Each pattern decides how p1 and p2 become the visible and enabled flags. For example, VE takes
// visible from p1 and enabled from p2, so MPicture with p1 = 0 and p2 = 1 gives visible FALSE and
// enabled TRUE. V1 takes visible from p1 and is enabled whatever p2 is. T11 is visible and enabled
// whatever the inputs, and MText (T) starts disabled even with p2 = 1. Mouse response is TRUE in
// every row.
TEST(FactoryTableTest, ArgumentPatternsTurnTitleP1P2IntoConstructorArguments) {
  struct Case {
    const wchar_t* name;
    int p1, p2;
    bool hasTitle;
    BOOL visible, enabled;
  };
  const Case cases[] = {
      {L"MText", 1, 1, true, TRUE, FALSE},      // T: starts disabled
      {L"MPicture", 0, 1, false, FALSE, TRUE},  // VE
      {L"MPicture", 1, 0, false, TRUE, FALSE},
      {L"MButton", 1, 0, true, TRUE, FALSE},    // TVE
      {L"MListBox", 0, 0, false, FALSE, TRUE},  // V
      {L"CArea", 0, 0, false, FALSE, TRUE},     // V1
      {L"MenuItem", 1, 0, true, TRUE, TRUE},    // TV1
      {L"MButton3", 0, 0, true, TRUE, TRUE},    // T11 ignores p1 and p2
      {L"MRichEdit", 1, 0, true, TRUE, TRUE},   // rich edits ignore p2
      {L"MEditEx", 1, 0, true, TRUE, TRUE},
      {L"CSpinButton", 1, 0, false, TRUE, TRUE},
  };
  for (const Case& c : cases) {
    const auto* entry = Zelvo::FindFactoryEntry(c.name, FactoryLevel::Container);
    ASSERT_NE(entry, nullptr);
    // Only whether the title pointer is null is checked. Patterns without T drop the title "title"
    // that is passed in, for example MPicture and CSpinButton.
    const Zelvo::ControlArgs args = Zelvo::ResolveControlArgs(*entry, L"title", c.p1, c.p2);
    EXPECT_EQ(args.title != nullptr, c.hasTitle);
    EXPECT_EQ(args.visible, c.visible);
    EXPECT_EQ(args.enabled, c.enabled);
    EXPECT_EQ(args.mouseResponse, TRUE);
  }
}

// Which names build a class today; grows as the widget classes arrive. The buttons other
// widgets construct themselves are not made by name at either level.
TEST(FactoryTableTest, NamesThatCreateAClassToday) {
  // The window set and the container set are the same except for MSlider2. The set comparisons
  // fail if any other accepted name starts building, or if one of these names stops building.
  const std::set<std::wstring> expected = {
      L"CArea",        L"MText",        L"MPicture",      L"MButton",     L"CImageButton",
      L"CTextButton",  L"CCheckButton", L"CRadioButton",  L"CColorButton", L"CSwitchButton",
      L"CIconButton",  L"CTimerButton", L"CHelpButton",   L"MButton2",    L"CImageButton2",
      L"MProgress",    L"MSlider",      L"MEdit",        L"MenuItem",
  };
  EXPECT_EQ(NamesThatBuild(FactoryLevel::Window), expected);
  std::set<std::wstring> container = expected;
  container.insert(L"MSlider2");  // the container factory's only
  EXPECT_EQ(NamesThatBuild(FactoryLevel::Container), container);
}

// Each name builds its own class, with the title and the enabled state its pattern gives.
TEST(FactoryTableTest, ControlNamesBuildTheirClasses) {
  // Captureless lambdas convert to the function pointer in `isClass`. The `typeid` checks demand
  // the exact class, while the `dynamic_cast` checks for MText and MPicture also accept a
  // subclass.
  struct Case {
    const wchar_t* name;
    bool (*isClass)(Zelvo::MControl*);
    bool titled;
    // CImageButton2 and MButton2 report enabled although p2 is FALSE, the same as MenuItem's TV1
    // pattern.
    BOOL enabled;  // with p2 = FALSE
  };
  const Case cases[] = {
      {L"MText", [](Zelvo::MControl* c) { return dynamic_cast<Zelvo::MText*>(c) != nullptr; }, true, FALSE},
      {L"MEdit", [](Zelvo::MControl* c) { return typeid(*c) == typeid(Zelvo::MEdit); }, true, FALSE},
      {L"MPicture", [](Zelvo::MControl* c) { return dynamic_cast<Zelvo::MPicture*>(c) != nullptr; }, false, FALSE},
      {L"MButton", [](Zelvo::MControl* c) { return typeid(*c) == typeid(Zelvo::MButton); }, true, FALSE},
      {L"CImageButton", [](Zelvo::MControl* c) { return typeid(*c) == typeid(Zelvo::CImageButton); }, true, FALSE},
      {L"CImageButton2", [](Zelvo::MControl* c) { return typeid(*c) == typeid(Zelvo::CImageButton2); }, true, TRUE},
      {L"MButton2", [](Zelvo::MControl* c) { return typeid(*c) == typeid(Zelvo::MButton2); }, true, TRUE},
      {L"CTextButton", [](Zelvo::MControl* c) { return typeid(*c) == typeid(Zelvo::CTextButton); }, true, FALSE},
      {L"CCheckButton", [](Zelvo::MControl* c) { return typeid(*c) == typeid(Zelvo::CCheckButton); }, true, FALSE},
      {L"CRadioButton", [](Zelvo::MControl* c) { return typeid(*c) == typeid(Zelvo::CRadioButton); }, true, FALSE},
      {L"CColorButton", [](Zelvo::MControl* c) { return typeid(*c) == typeid(Zelvo::CColorButton); }, false, FALSE},
      {L"CSwitchButton", [](Zelvo::MControl* c) { return typeid(*c) == typeid(Zelvo::CSwitchButton); }, false, FALSE},
      {L"CIconButton", [](Zelvo::MControl* c) { return typeid(*c) == typeid(Zelvo::CIconButton); }, true, FALSE},
      {L"CTimerButton", [](Zelvo::MControl* c) { return typeid(*c) == typeid(Zelvo::CTimerButton); }, true, FALSE},
      {L"CHelpButton", [](Zelvo::MControl* c) { return typeid(*c) == typeid(Zelvo::CHelpButton); }, true, FALSE},
      // TV1: always enabled.
      {L"MenuItem", [](Zelvo::MControl* c) { return typeid(*c) == typeid(Zelvo::MenuItem); }, true, TRUE},
  };
  Zelvo::PaintManager manager;
  toolkit_test::RecordingOwner owner;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    // Every case is created with id 3, visible TRUE and p2 FALSE. The manager must set itself on
    // each control it builds.
    Zelvo::MControl* control = manager.CreateControl(&owner, c.name, 3, CRect(0, 0, 10, 10), L"Title", TRUE, FALSE);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(c.isClass(control));
    EXPECT_EQ(control->GetManager(), &manager);
    EXPECT_EQ(control->IsEnabled(), c.enabled);
    // Every class built by name must also be an MControlFont. Untitled patterns leave the title
    // empty even though "Title" is passed in.
    auto* font = dynamic_cast<Zelvo::MControlFont*>(control);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetTitle(), CString(c.titled ? L"Title" : L""));
  }
  // None of these names builds anything: buttons that are not made by name, a lower-case name and
  // a name with a trailing space all return null.
  for (const wchar_t* none : {L"MButton3", L"UpgradeButton", L"DownloadButton", L"CColorButton2", L"CColorButton3",
                              L"CRadioButton2", L"mbutton", L"MButton "}) {
    EXPECT_EQ(manager.CreateControl(&owner, none, 3, CRect(), L"", TRUE, TRUE), nullptr);
  }
}

// Each test gets a fresh manager and owner, so its control lists start empty.
class WindowFactoryTest : public ::testing::Test {
 protected:
  Zelvo::PaintManager manager;
  toolkit_test::RecordingOwner owner;
};

// V1 ignores both the title and p2. With p1 = FALSE the area is hidden but still enabled.
// CreateControl puts it in the control list only, never in the area list.
TEST_F(WindowFactoryTest, CAreaIsBuiltWiredAndListed) {
  Zelvo::MControl* area = manager.CreateControl(&owner, L"CArea", 7, CRect(1, 2, 3, 4), L"ignored", FALSE, FALSE);
  ASSERT_NE(area, nullptr);
  EXPECT_NE(dynamic_cast<Zelvo::CArea*>(area), nullptr);
  EXPECT_EQ(area->GetManager(), &manager);
  EXPECT_EQ(area->GetParantObject(), &owner);
  EXPECT_EQ(area->GetControlID(), 7u);
  EXPECT_EQ(area->GetRect(), CRect(1, 2, 3, 4));
  EXPECT_FALSE(area->IsVisible());
  EXPECT_TRUE(area->IsEnabled()) << "V1 starts enabled whatever p2 says";
  EXPECT_TRUE(area->GetRresponse());
  ASSERT_EQ(manager.GetControls().size(), 1u);
  EXPECT_TRUE(manager.GetAreas().empty());
}

TEST_F(WindowFactoryTest, UnknownOrUnbuiltNamesLeaveTheListsUnchanged) {
  // CHomeFuncCtrl is an accepted window name but builds no class, so it fails like an unknown
  // name. Neither CreateArea nor CreateControl adds anything to a list on failure.
  for (const wchar_t* name : {L"carea", L"", L"mbutton", L"MButton3", L"CHomeFuncCtrl", L"NoSuchClass"}) {
    EXPECT_EQ(manager.CreateControl(&owner, name, 1, CRect(), nullptr, 1, 1), nullptr);
    EXPECT_EQ(manager.CreateArea(&owner, name, 1, CRect(), nullptr, 1, 1), nullptr);
  }
  EXPECT_EQ(manager.CreateControl(&owner, nullptr, 1, CRect(), nullptr, 1, 1), nullptr);
  // A leading mode of 2 is accepted by neither list, so even a name that builds, such as CArea,
  // returns null.
  EXPECT_EQ(manager.CreateControl(2, &owner, L"CArea", 1, CRect(), nullptr, 1, 1), nullptr)
      << "a mode neither list takes would leave the control unowned";
  EXPECT_TRUE(manager.GetControls().empty());
  EXPECT_TRUE(manager.GetAreas().empty());
}

// RemoveControl does not take an area out of the area list. Removing `second` keeps the others in
// their order, {first, third}. ClearAreaControls empties only the area list, and ClearAllControls
// empties the control list.
TEST_F(WindowFactoryTest, AreasLeaveOnlyThroughTheClearOperations) {
  Zelvo::MControl* area = manager.CreateArea(&owner, L"CArea", 1, CRect(), nullptr, 1, 1);
  Zelvo::MControl* first = manager.CreateControl(&owner, L"CArea", 2, CRect(), nullptr, 1, 1);
  Zelvo::MControl* second = manager.CreateControl(&owner, L"CArea", 3, CRect(), nullptr, 1, 1);
  Zelvo::MControl* third = manager.CreateControl(&owner, L"CArea", 4, CRect(), nullptr, 1, 1);
  manager.RemoveControl(area);
  EXPECT_EQ(manager.GetAreas().size(), 1u);
  manager.RemoveControl(second);
  const std::vector<Zelvo::MControl*> remaining = {first, third};
  EXPECT_EQ(manager.GetControls(), remaining);
  manager.ClearAreaControls();
  EXPECT_TRUE(manager.GetAreas().empty());
  EXPECT_EQ(manager.GetControls().size(), 2u);
  manager.ClearAllControls();
  EXPECT_TRUE(manager.GetControls().empty());
}

// The control and the area share id 5. The lookup returns the control, so the control list is
// searched first. Id 6 exists only as an area and is still found, and an id in neither list, such
// as 99, gives null.
TEST_F(WindowFactoryTest, GetControlSearchesControlsThenAreas) {
  Zelvo::MControl* area = manager.CreateArea(&owner, L"CArea", 5, CRect(), nullptr, 1, 1);
  Zelvo::MControl* control = manager.CreateControl(&owner, L"CArea", 5, CRect(), nullptr, 1, 1);
  Zelvo::MControl* onlyArea = manager.CreateArea(&owner, L"CArea", 6, CRect(), nullptr, 1, 1);
  EXPECT_EQ(manager.GetControl(5), control);
  EXPECT_EQ(manager.GetControl(6), onlyArea);
  EXPECT_EQ(manager.GetControl(99), nullptr);
  (void)area;
}

// AddMTimer is called twice on the same control and the animation list holds it twice.
// ClearControls must also reset hover and focus and empty the animation list, so no pointer to a
// destroyed control is left behind.
TEST_F(WindowFactoryTest, DestroyedControlsLeaveHoverFocusAndAnimation) {
  Zelvo::MControl* control = manager.CreateControl(&owner, L"CArea", 1, CRect(), nullptr, 1, 1);
  manager.SetHoverControl(control);
  manager.SetFocusControl(control);
  control->AddMTimer();
  control->AddMTimer();
  EXPECT_EQ(manager.GetAnimationControls().size(), 2u) << "no duplicate check";
  manager.ClearControls();
  EXPECT_EQ(manager.GetHoverControl(), nullptr);
  EXPECT_EQ(manager.GetFocusControl(), nullptr);
  EXPECT_TRUE(manager.GetAnimationControls().empty());
}

// Rectangles: `area` and `below` cover 0–50. `above` lies inside them at 10–20 and is created
// after `below`. `apart` overlaps nothing, and `hidden` overlaps but was created with visible 0.
// GetUpdate TRUE means a control's cache is fresh.
TEST_F(WindowFactoryTest, RepaintRequestMarksLaterOverlappingControlsStale) {
  Zelvo::MControl* area = manager.CreateArea(&owner, L"CArea", 1, CRect(0, 0, 50, 50), nullptr, 1, 1);
  Zelvo::MControl* below = manager.CreateControl(&owner, L"CArea", 2, CRect(0, 0, 50, 50), nullptr, 1, 1);
  Zelvo::MControl* above = manager.CreateControl(&owner, L"CArea", 3, CRect(10, 10, 20, 20), nullptr, 1, 1);
  Zelvo::MControl* apart = manager.CreateControl(&owner, L"CArea", 4, CRect(100, 100, 120, 120), nullptr, 1, 1);
  Zelvo::MControl* hidden = manager.CreateControl(&owner, L"CArea", 5, CRect(0, 0, 50, 50), nullptr, 0, 1);
  // Resets every cache to fresh before each request, so each block sees only what that one request
  // marked stale.
  auto markAllFresh = [&] {
    for (Zelvo::MControl* c : {area, below, above, apart, hidden}) c->SetUpdate(TRUE, 0);
  };

  markAllFresh();
  manager.OnControlUpdate(below->GetRect(), FALSE, below);
  EXPECT_TRUE(below->GetUpdate()) << "refresh FALSE keeps the requester's cache";
  EXPECT_TRUE(above->GetUpdate()) << "before the manager is bound nothing else is marked";

  // Once the manager is marked initialised, a refresh TRUE request from `below` makes its own
  // cache stale. It also marks `above`, the later visible overlapping control, stale. It leaves
  // `apart` (no overlap), `hidden` (not visible) and `area` (lies below) fresh.
  manager.SetInitialised(TRUE);
  markAllFresh();
  manager.OnControlUpdate(below->GetRect(), TRUE, below);
  EXPECT_FALSE(below->GetUpdate());
  EXPECT_FALSE(above->GetUpdate());
  EXPECT_TRUE(apart->GetUpdate());
  EXPECT_TRUE(hidden->GetUpdate());
  EXPECT_TRUE(area->GetUpdate()) << "what lies below is not marked";

  markAllFresh();
  // Even with refresh FALSE, a request from an area makes both overlapping controls stale.
  // `area`'s own cache is not checked here.
  manager.OnControlUpdate(area->GetRect(), FALSE, area);
  EXPECT_FALSE(below->GetUpdate()) << "a request from an area refreshes the controls above it";
  EXPECT_FALSE(above->GetUpdate());

  markAllFresh();
  // Nothing overlaps `apart`, so only its own cache goes stale. A request with no requester and an
  // empty rectangle returns 0.
  manager.OnControlUpdate(apart->GetRect(), TRUE, apart);
  EXPECT_FALSE(apart->GetUpdate());
  EXPECT_TRUE(hidden->GetUpdate());
  EXPECT_EQ(manager.OnControlUpdate(CRect(), TRUE, nullptr), 0);
}

// The Probe counts focus-flag calls. Setting `a` twice gives it only one TRUE call. Switching to
// `b` sends FALSE to `a` and TRUE to `b`, and setting null sends FALSE to `b`.
TEST_F(WindowFactoryTest, SetFocusControlMovesTheFocusFlagCalls) {
  toolkit_test::Probe a(&owner, 1, CRect(), nullptr, "a");
  toolkit_test::Probe b(&owner, 2, CRect(), nullptr, "b");
  manager.SetFocusControl(&a);
  manager.SetFocusControl(&a);
  manager.SetFocusControl(&b);
  EXPECT_EQ(a.focusTrue, 1);
  EXPECT_EQ(a.focusFalse, 1);
  EXPECT_EQ(b.focusTrue, 1);
  manager.SetFocusControl(nullptr);
  EXPECT_EQ(b.focusFalse, 1);
}

}  // namespace
