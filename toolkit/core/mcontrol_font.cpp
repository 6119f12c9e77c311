/*
 * Keeps a title, font settings, a text brush and a skin image for subclasses to draw with. Setters
 * that change what is shown (title, alignment, image) ask the owner to repaint through
 * OnControlUpdate with refresh TRUE, but only while visible and owned; the font setters only store
 * values. Images and the font family come from the manager, so SetImage and GetFontFamily give
 * FALSE or null until SetManager has run. The GDI font is made on the first GetGDIFont and kept
 * until ClearGDIFont.
 */
#include "toolkit/core/mcontrol_font.h"

#include <cwchar>

#include "toolkit/core/manager.h"
#include "toolkit/core/mcontrol_host.h"

namespace Zelvo {

// Font name and size start from the process-wide Manager values. textColour_ is declared before
// textBrush_, so the brush is made from its already initialised colour.
MControlFont::MControlFont(MObject* owner, UINT id, CRect rect, const wchar_t* title, BOOL visible, BOOL enabled,
                           BOOL mouseResponse)
    : MControl(owner, id, rect, visible, enabled, mouseResponse),
      title_(title),
      fontName_(Manager::GetFontName()),
      fontSize_(Manager::GetFontWidth()),
      textBrush_(new Gdiplus::SolidBrush(textColour_)) {}

// The image is not freed here: it belongs to the window's image cache.
MControlFont::~MControlFont() {
  ClearGDIFont();
  delete textBrush_;
  delete fontFamily_;
}

void MControlFont::SetTextFont(CString name) { fontName_ = name; }

// The old brush is deleted, so a pointer taken earlier from GetTextBrush no longer refers to a
// live brush.
void MControlFont::SetTextColor(Gdiplus::Color colour) {
  textColour_ = colour;
  delete textBrush_;
  textBrush_ = new Gdiplus::SolidBrush(colour);
}

// Callers pass a non-null info. The count stored is the caller's, not one read from info, and
// imagePath_ is left as it was.
void MControlFont::AdoptImage(const ImgResInfo* info, int count) {
  imageCount_ = count;
  image_ = info->image;
  frameWidth_ = info->frameWidth;
  imageHeight_ = info->height;
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
}

BOOL MControlFont::SetImage(UINT resourceId, CString resourceType, int count) {
  if (manager_ == nullptr) return FALSE;
  // TRUE is the fromHost argument: the resource is looked up in the host program's module.
  const ImgResInfo* info = manager_->AddImgResInfo(resourceId, resourceType, count, TRUE);
  if (info == nullptr) return FALSE;
  AdoptImage(info, count);
  return TRUE;
}

BOOL MControlFont::SetImage(const wchar_t* fileName, int count) {
  if (manager_ == nullptr || fileName == nullptr) return FALSE;
  const ImgResInfo* info = manager_->AddImgResInfo(fileName, count);
  if (info == nullptr) return FALSE;
  AdoptImage(info, count);
  return TRUE;
}

void MControlFont::SetControlTitle(const wchar_t* title) { title_ = CString(title); }

CString MControlFont::GetControlTitle() { return title_; }

void MControlFont::SetTitle(const wchar_t* title) {
  // Drops the cached GDI font so the next GetGDIFont builds a new one.
  ClearGDIFont();
  SetControlTitle(title);
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
}

void MControlFont::SetAlignment(UINT horizontal) {
  // An unchanged alignment returns early, so no repaint is requested.
  if (horizontal == hAlign_) return;
  hAlign_ = horizontal;
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
}

void MControlFont::SetVAlignment(UINT vertical) {
  if (vertical == vAlign_) return;
  vAlign_ = vertical;
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
}

void MControlFont::SetAlignment(UINT horizontal, UINT vertical) {
  if (horizontal == hAlign_ && vertical == vAlign_) return;
  hAlign_ = horizontal;
  vAlign_ = vertical;
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
}

// Only stores the values: no repaint, and a GDI font already made keeps its old size and style
// until ClearGDIFont.
void MControlFont::SetFont(const wchar_t* name, int size, Gdiplus::FontStyle style) {
  fontName_ = CString(name);
  fontSize_ = size;
  fontStyle_ = style;
}

// The name argument is ignored. Each call replaces this control's clone, so a pointer returned
// earlier is freed by the next call or by the destructor.
Gdiplus::FontFamily* MControlFont::GetFontFamily(const wchar_t*) {
  if (manager_ == nullptr) return nullptr;
  // Every control draws in the process-wide font, whatever its own face name.
  const CString processFont = Manager::GetFontName();
  Gdiplus::FontFamily* shared = manager_->FindTempFont(processFont);
  if (shared == nullptr) return nullptr;
  delete fontFamily_;
  fontFamily_ = shared->Clone();
  return fontFamily_;
}

// Starts from the stock GUI font's LOGFONT and overrides face, height, charset and style. A
// negative lfHeight asks for a character height, so fontSize_ 12 gives lfHeight -12. A failed
// CreateFontIndirectW leaves gdiFont_ null, so the next call tries again.
HFONT MControlFont::GetGDIFont() {
  if (gdiFont_ != nullptr) return gdiFont_;
  LOGFONTW font{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
  const CString face = Manager::GetFontName();
  std::wcsncpy(font.lfFaceName, face.GetString(), LF_FACESIZE - 1);
  font.lfFaceName[LF_FACESIZE - 1] = L'\0';
  font.lfHeight = -fontSize_;
  font.lfCharSet = DEFAULT_CHARSET;
  if (fontStyle_ & Gdiplus::FontStyleBold) font.lfWeight += FW_BOLD;
  if (fontStyle_ & Gdiplus::FontStyleItalic) font.lfItalic = TRUE;
  if (fontStyle_ & Gdiplus::FontStyleUnderline) font.lfUnderline = TRUE;
  gdiFont_ = ::CreateFontIndirectW(&font);
  return gdiFont_;
}

// Can be called repeatedly; a second call finds null and does nothing.
void MControlFont::ClearGDIFont() {
  if (gdiFont_ != nullptr) ::DeleteObject(gdiFont_);
  gdiFont_ = nullptr;
}

}  // namespace Zelvo
