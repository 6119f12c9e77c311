// CIDataObject: the data of a drag, one medium per format; CEnumFormatEtc lists
// its formats.
#pragma once

#include <vector>

#include "platform/core/drag_drop.h"

namespace Zelvo {

class CIDropSource;

class CIDataObject : public IDataObject {
 public:
  explicit CIDataObject(CIDropSource* source);
  CIDataObject(const CIDataObject&) = delete;
  CIDataObject& operator=(const CIDataObject&) = delete;

  ULONG AddRef() override;
  ULONG Release() override;

  // A copy of the first stored medium whose medium bits overlap the request's,
  // with the same aspect and clipboard format; DV_E_FORMATETC when none.
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT QueryGetData(FORMATETC* format) override;
  HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
  // Keeps a copy of the format and the medium itself (release true) or a copy
  // of it.
  HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
  HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
  HRESULT DUnadvise(DWORD connection) override;
  HRESULT EnumDAdvise(IEnumSTATDATA** advise) override;

  // Copies `from` into `to` for the format: global memory and bitmaps
  // duplicated, streams and storages shared with a reference, the release
  // object shared with a reference.
  static void CopyMedium(STGMEDIUM* to, const STGMEDIUM* from, const FORMATETC* format);

 protected:
  ~CIDataObject() override;

 private:
  CIDropSource* source_;
  int references_ = 1;
  std::vector<FORMATETC*> formats_;
  std::vector<STGMEDIUM*> media_;
};

class CEnumFormatEtc : public IEnumFORMATETC {
 public:
  explicit CEnumFormatEtc(const std::vector<FORMATETC>& formats);
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumFORMATETC** copy) override;

 protected:
  ~CEnumFormatEtc() override = default;

 private:
  int references_ = 1;
  std::vector<FORMATETC> formats_;
  size_t cursor_ = 0;
};

}  // namespace Zelvo
