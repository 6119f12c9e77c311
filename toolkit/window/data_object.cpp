/*
 * Holds drag data as index-aligned lists of owned FORMATETC and STGMEDIUM copies. SetData fills
 * the lists, and GetData gives each caller its own duplicate through CopyMedium. QueryGetData and
 * EnumFormatEtc answer from the same format list; EnumFormatEtc does so through a CEnumFormatEtc
 * that snapshots the formats and walks them with a cursor. Both classes start at a reference count
 * of one and delete themselves when Release reaches zero.
 */
#include "toolkit/window/data_object.h"

#include <cwchar>

#include "platform/gdi/gdi.h"

namespace Zelvo {

CIDataObject::CIDataObject(CIDropSource* source) : source_(source) {}

CIDataObject::~CIDataObject() {
  for (STGMEDIUM* medium : media_) {
    ReleaseStgMedium(medium);
    delete medium;
  }
  for (FORMATETC* format : formats_) delete format;
}

ULONG CIDataObject::AddRef() { return static_cast<ULONG>(++references_); }

// The count starts at 1 from construction, so one Release with no AddRef destroys the object; a
// count driven below zero is reported as 0.
ULONG CIDataObject::Release() {
  const int left = --references_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left < 0 ? 0 : left);
}

// Matching needs only one shared medium bit, so a request for TYMED_HGLOBAL | TYMED_ISTREAM finds
// a stored TYMED_HGLOBAL entry; the index found in formats_ picks the medium at the same index in
// media_.
HRESULT CIDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (format == nullptr || medium == nullptr) return E_INVALIDARG;
  for (size_t i = 0; i < formats_.size(); ++i) {
    const FORMATETC* stored = formats_[i];
    if ((format->tymed & stored->tymed) != 0 && format->dwAspect == stored->dwAspect &&
        format->cfFormat == stored->cfFormat) {
      CopyMedium(medium, media_[i], stored);
      // CopyMedium leaves tymed at TYMED_NULL when duplication fails or the stored medium type is
      // not handled, and that is reported as out of memory.
      return medium->tymed != TYMED_NULL ? S_OK : E_OUTOFMEMORY;
    }
  }
  return DV_E_FORMATETC;
}

HRESULT CIDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

// Unless some stored format matches, the answer comes from the last one examined: with stored
// [HGLOBAL text, ISTREAM bitmap] and a request for HGLOBAL bitmap, the first gives
// DV_E_CLIPFORMAT, the second DV_E_TYMED, and DV_E_TYMED is returned; no stored formats also gives
// DV_E_TYMED.
HRESULT CIDataObject::QueryGetData(FORMATETC* format) {
  if (format == nullptr) return E_INVALIDARG;
  if ((format->dwAspect & DVASPECT_CONTENT) == 0) return DV_E_DVASPECT;
  HRESULT answer = DV_E_TYMED;
  for (const FORMATETC* stored : formats_) {
    if ((format->tymed & stored->tymed) != 0) {
      if (stored->cfFormat == format->cfFormat) return S_OK;
      answer = DV_E_CLIPFORMAT;
    } else {
      answer = DV_E_TYMED;
    }
  }
  return answer;
}

HRESULT CIDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
  if (out != nullptr) out->ptd = nullptr;
  return E_NOTIMPL;
}

// With release TRUE the object takes over the caller's medium and frees it in the destructor. Each
// call appends, so if the same format is set twice both are kept and GetData returns the first.
HRESULT CIDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
  if (format == nullptr || medium == nullptr) return E_INVALIDARG;
  auto* keptFormat = new FORMATETC(*format);
  auto* keptMedium = new STGMEDIUM;
  if (release) {
    *keptMedium = *medium;
  } else {
    CopyMedium(keptMedium, medium, format);
  }
  formats_.push_back(keptFormat);
  media_.push_back(keptMedium);
  return S_OK;
}

HRESULT CIDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) {
  if (formats == nullptr) return E_INVALIDARG;
  *formats = nullptr;
  if (direction != DATADIR_GET) return E_NOTIMPL;
  std::vector<FORMATETC> list;
  for (const FORMATETC* format : formats_) list.push_back(*format);
  *formats = new CEnumFormatEtc(list);
  return S_OK;
}

HRESULT CIDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT CIDataObject::DUnadvise(DWORD) { return E_NOTIMPL; }
HRESULT CIDataObject::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

// The destination is zeroed first, so on every early return its tymed stays TYMED_NULL, which
// GetData treats as failure.
void CIDataObject::CopyMedium(STGMEDIUM* to, const STGMEDIUM* from, const FORMATETC* format) {
  *to = STGMEDIUM();
  switch (from->tymed) {
    case TYMED_HGLOBAL:
    case TYMED_GDI:
    case TYMED_ENHMF:
    case TYMED_MFPICT:
      to->hGlobal = OleDuplicateData(from->hGlobal, format->cfFormat, 0);
      if (to->hGlobal == nullptr) return;
      break;
    case TYMED_ISTREAM:
    case TYMED_ISTORAGE:
      to->pstm = from->pstm;
      if (to->pstm != nullptr) to->pstm->AddRef();
      break;
    case TYMED_FILE:
      // Nothing stores a file name medium here; a copy of the name keeps it safe
      // anyway.
      if (from->lpszFileName != nullptr) {
        const size_t length = std::wcslen(from->lpszFileName);
        to->lpszFileName = new wchar_t[length + 1];
        std::wmemcpy(to->lpszFileName, from->lpszFileName, length + 1);
      }
      break;
    default:
      return;
  }
  // This is reached only after a successful copy; the shared release object gets its own
  // reference, so each medium's release drops one reference of its own.
  to->tymed = from->tymed;
  to->pUnkForRelease = from->pUnkForRelease;
  if (to->pUnkForRelease != nullptr) to->pUnkForRelease->AddRef();
}

CEnumFormatEtc::CEnumFormatEtc(const std::vector<FORMATETC>& formats) : formats_(formats) {}

ULONG CEnumFormatEtc::AddRef() { return static_cast<ULONG>(++references_); }

ULONG CEnumFormatEtc::Release() {
  const int left = --references_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left < 0 ? 0 : left);
}

HRESULT CEnumFormatEtc::Next(ULONG count, FORMATETC* formats, ULONG* fetched) {
  if (formats == nullptr) return E_INVALIDARG;
  ULONG given = 0;
  while (given < count && cursor_ < formats_.size()) formats[given++] = formats_[cursor_++];
  if (fetched != nullptr) *fetched = given;
  return given == count ? S_OK : S_FALSE;
}

// Skipping past the end stops the cursor at the end and reports S_FALSE: with 3 formats and the
// cursor at 2, Skip(5) leaves the cursor at 3.
HRESULT CEnumFormatEtc::Skip(ULONG count) {
  cursor_ += count;
  if (cursor_ > formats_.size()) {
    cursor_ = formats_.size();
    return S_FALSE;
  }
  return S_OK;
}

HRESULT CEnumFormatEtc::Reset() {
  cursor_ = 0;
  return S_OK;
}

HRESULT CEnumFormatEtc::Clone(IEnumFORMATETC** copy) {
  if (copy == nullptr) return E_INVALIDARG;
  auto* clone = new CEnumFormatEtc(formats_);
  clone->cursor_ = cursor_;
  *copy = clone;
  return S_OK;
}

}  // namespace Zelvo
