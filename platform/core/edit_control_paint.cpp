// Layout and drawing of the platform's "Edit" class: lines and word wrap,
// positions and points, scrolling to the caret, and the paint with selection
// and caret.
#include <algorithm>

#include "platform/core/edit_control.h"
#include "platform/core/edit_control_internal.h"
#include "platform/core/window_api.h"
#include "platform/gdi/gdi.h"

namespace platform {

namespace {

RECT ClientOf(HWND hwnd) {
  RECT r{};
  ::GetClientRect(hwnd, &r);
  return r;
}

int TextAreaWidth(const EditWindow &e) {
  const RECT r = ClientOf(e.hwnd);
  return std::max(1, static_cast<int>(r.right - r.left) - e.leftMargin - e.rightMargin);
}

bool Wraps(const EditWindow &e) {
  const DWORD style = EditStyle(e.hwnd);
  return (style & ES_MULTILINE) && !(style & ES_AUTOHSCROLL);
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000; }

// Where the line starting at `start` wraps, at most at `end`: after the last
// blank that still fits, else after as many characters as fit (at least one).
std::size_t WrapEnd(const EditWindow &e, const std::wstring &shown, std::size_t start, std::size_t end, int width) {
  if (EditTextWidth(e, std::wstring_view(shown).substr(start, end - start)) <= width) return end;
  // The longest prefix that fits: widths only grow with length.
  std::size_t lo = start + 1,
              hi = end;  // lo fits or is the minimum; hi does not fit
  if (EditTextWidth(e, std::wstring_view(shown).substr(start, 1)) > width) return start + 1;
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (EditTextWidth(e, std::wstring_view(shown).substr(start, mid - start)) <= width) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  for (std::size_t k = lo; k > start; --k) {
    if (IsBlank(shown[k - 1])) {
      // Blanks after the break stay on this line, as word processors do.
      std::size_t after = k;
      while (after < end && IsBlank(shown[after])) ++after;
      return after;
    }
  }
  return lo;
}

int LineOrigin(const EditWindow &e, const std::wstring &shown, const EditWindow::Line &line) {
  const DWORD style = EditStyle(e.hwnd);
  int x = e.leftMargin;
  if (style & (ES_CENTER | ES_RIGHT)) {
    const int width = EditTextWidth(e, std::wstring_view(shown).substr(line.start, line.end - line.start));
    const int room = TextAreaWidth(e) - width;
    if (room > 0) x += (style & ES_CENTER) ? room / 2 : room;
  }
  return x;
}

int VisibleLines(const EditWindow &e) {
  const RECT r = ClientOf(e.hwnd);
  return std::max(1, static_cast<int>(r.bottom - r.top) / std::max(1, e.lineHeight));
}

}  // namespace

std::wstring EditDisplayText(const EditWindow &e) {
  if (!EditPassword(e)) return e.model.text();
  return std::wstring(e.model.text().size(), e.passwordChar);
}

int EditTextWidth(const EditWindow &e, std::wstring_view text) {
  if (text.empty()) return 0;
  SIZE size{};
  GetTextExtentPoint32W(e.measureDC, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

void EditRelayout(EditWindow &e) {
  e.lines.clear();
  const std::wstring &text = e.model.text();
  if (!(EditStyle(e.hwnd) & ES_MULTILINE)) {
    e.lines.push_back({0, text.size()});
    return;
  }
  const bool wraps = Wraps(e);
  const int width = TextAreaWidth(e);
  const std::wstring shown = EditDisplayText(e);
  std::size_t start = 0;
  while (true) {
    std::size_t end = start;
    while (end < text.size() && text[end] != L'\r' && text[end] != L'\n') ++end;
    std::size_t from = start;
    if (wraps) {
      while (from < end) {
        const std::size_t stop = WrapEnd(e, shown, from, end, width);
        if (stop >= end) break;
        e.lines.push_back({from, stop});
        from = stop;
      }
    }
    e.lines.push_back({from, end});
    if (end >= text.size()) break;
    start = end + ((text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ? 2 : 1);
    if (start >= text.size()) {
      e.lines.push_back({start, start});  // the empty line after a final line break
      break;
    }
  }
}

std::size_t EditLineOf(const EditWindow &e, std::size_t position) {
  // The last line starting at or before the position: a position where a
  // wrapped line ends belongs to the next line, as the caret is drawn there.
  std::size_t index = 0;
  for (std::size_t i = 0; i < e.lines.size(); ++i) {
    if (e.lines[i].start <= position) index = i;
  }
  return index;
}

POINT EditPositionToPoint(const EditWindow &e, std::size_t position) {
  if (e.lines.empty()) return POINT{e.leftMargin, 0};
  const std::size_t li = EditLineOf(e, position);
  const EditWindow::Line &line = e.lines[li];
  const std::wstring shown = EditDisplayText(e);
  const std::size_t end = std::min(std::max(position, line.start), line.end);
  const int x = LineOrigin(e, shown, line) +
                EditTextWidth(e, std::wstring_view(shown).substr(line.start, end - line.start)) - e.scrollX;
  const int y = (static_cast<int>(li) - static_cast<int>(e.firstLine)) * e.lineHeight;
  return POINT{x, y};
}

std::size_t EditPointToPosition(const EditWindow &e, POINT point) {
  if (e.lines.empty()) return 0;
  int row = point.y < 0 ? -1 : point.y / std::max(1, e.lineHeight);
  long li = static_cast<long>(e.firstLine) + row;
  li = std::clamp<long>(li, 0, static_cast<long>(e.lines.size()) - 1);
  const EditWindow::Line &line = e.lines[static_cast<std::size_t>(li)];
  const std::wstring shown = EditDisplayText(e);
  const int x = point.x - LineOrigin(e, shown, line) + e.scrollX;
  if (x <= 0) return line.start;
  // The largest prefix not wider than x, then the nearer of it and one more
  // character.
  std::size_t lo = line.start, hi = line.end;
  if (EditTextWidth(e, std::wstring_view(shown).substr(line.start, hi - line.start)) <= x) return hi;
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (EditTextWidth(e, std::wstring_view(shown).substr(line.start, mid - line.start)) <= x) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const int left = EditTextWidth(e, std::wstring_view(shown).substr(line.start, lo - line.start));
  const int right = EditTextWidth(e, std::wstring_view(shown).substr(line.start, hi - line.start));
  return (x - left <= right - x) ? lo : hi;
}

void EditScrollToCaret(EditWindow &e) {
  if (EditStyle(e.hwnd) & ES_MULTILINE) {
    e.scrollX = 0;
    const std::size_t li = EditLineOf(e, e.model.caret());
    const std::size_t visible = static_cast<std::size_t>(VisibleLines(e));
    if (li < e.firstLine) e.firstLine = li;
    if (li >= e.firstLine + visible) e.firstLine = li + 1 - visible;
    if (e.firstLine + visible > e.lines.size()) {
      e.firstLine = e.lines.size() > visible ? e.lines.size() - visible : 0;
    }
    return;
  }
  const std::wstring shown = EditDisplayText(e);
  const int width = TextAreaWidth(e);
  const int total = EditTextWidth(e, shown);
  const int caretX = EditTextWidth(e, std::wstring_view(shown).substr(0, e.model.caret()));
  // Keep the caret (one pixel wide) inside; jump a quarter of the width when
  // going left, so a few characters of context stay visible.
  if (caretX - e.scrollX > width - 1) e.scrollX = caretX - width + 1;
  if (caretX < e.scrollX) e.scrollX = std::max(0, caretX - width / 4);
  // No empty room at the right while the text is scrolled.
  if (total - e.scrollX < width - 1) e.scrollX = std::max(0, total - width + 1);
}

void EditPaint(EditWindow &e) {
  HWND hwnd = e.hwnd;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  const RECT client = ClientOf(hwnd);
  const DWORD style = EditStyle(hwnd);
  const bool enabled = IsWindowEnabled(hwnd);
  HGDIOBJ oldFont = SelectObject(dc, e.font ? static_cast<HGDIOBJ>(e.font) : GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(dc, enabled ? kEditTextColour : kEditGrayTextColour);
  SetBkColor(dc, kEditWindowColour);
  SetBkMode(dc, OPAQUE);
  // The parent chooses the colours (a pop-up edit asks its owner).
  HWND parent = (style & WS_CHILD) ? GetParent(hwnd) : GetWindow(hwnd, GW_OWNER);
  HBRUSH brush = nullptr;
  if (parent) {
    const UINT ask = ((style & ES_READONLY) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    brush = reinterpret_cast<HBRUSH>(
        SendMessageW(parent, ask, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  }
  if (!IsWindow(hwnd)) {  // the parent destroyed it meanwhile
    EndPaint(hwnd, &ps);
    return;
  }
  if (brush) {
    FillRect(dc, &client, brush);
  } else {
    HBRUSH white = CreateSolidBrush(kEditWindowColour);
    FillRect(dc, &client, white);
    DeleteObject(white);
  }
  const COLORREF textColour = GetTextColor(dc);
  SetBkMode(dc, TRANSPARENT);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, e.leftMargin, 0, client.right - e.rightMargin, client.bottom);

  const std::wstring shown = EditDisplayText(e);
  const bool showSelection = e.model.HasSelection() && (e.focused || (style & ES_NOHIDESEL));
  const std::size_t selStart = e.model.selStart(), selEnd = e.model.selEnd();
  HBRUSH highlight = showSelection ? CreateSolidBrush(kEditHighlightColour) : nullptr;
  for (std::size_t li = e.firstLine; li < e.lines.size(); ++li) {
    const int y = static_cast<int>(li - e.firstLine) * e.lineHeight;
    if (y >= client.bottom) break;
    const EditWindow::Line &line = e.lines[li];
    const int x0 = LineOrigin(e, shown, line) - e.scrollX;
    auto part = [&](std::size_t a, std::size_t b) { return std::wstring_view(shown).substr(a, b - a); };
    auto xAt = [&](std::size_t pos) { return x0 + EditTextWidth(e, part(line.start, pos)); };
    const std::size_t a = std::clamp(selStart, line.start, line.end);
    const std::size_t b = std::clamp(selEnd, line.start, line.end);
    if (!showSelection || a == b) {
      if (line.end > line.start)
        TextOutW(dc, x0, y, shown.data() + line.start, static_cast<int>(line.end - line.start));
    } else {
      const int xa = xAt(a), xb = xAt(b);
      if (a > line.start) TextOutW(dc, x0, y, shown.data() + line.start, static_cast<int>(a - line.start));
      const RECT band{xa, y, xb, y + e.lineHeight};
      FillRect(dc, &band, highlight);
      SetTextColor(dc, kEditHighlightTextColour);
      TextOutW(dc, xa, y, shown.data() + a, static_cast<int>(b - a));
      SetTextColor(dc, textColour);
      if (line.end > b) TextOutW(dc, xb, y, shown.data() + b, static_cast<int>(line.end - b));
    }
  }
  if (highlight) DeleteObject(highlight);
  RestoreDC(dc, saved);
  if (e.focused && e.caretOn && enabled) {
    const POINT at = EditPositionToPoint(e, e.model.caret());
    const RECT caret{at.x, at.y, at.x + 1, at.y + e.lineHeight};
    HBRUSH ink = CreateSolidBrush(textColour);
    FillRect(dc, &caret, ink);
    DeleteObject(ink);
  }
  SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

}  // namespace platform
