/*
 * Implements the text model: a single path, Replace, filters what is typed, pasted or deleted,
 * cuts it to the UTF-16 limit and splices it over the selection, while Clamp and
 * CharLeft/CharRight keep positions off the middle of a CR LF. Word steps group characters into
 * four classes. Undo holds one snapshot: Continues decides whether an edit extends the current run
 * of typing or deleting, and Remember takes the snapshot only when a new run starts. Select,
 * MoveCaret, SelectWordAt and Undo set the last edit to Other, so the next edit always starts a
 * new run.
 */
#include "platform/core/edit_text.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>

#include "platform/base/cstring.h"

namespace platform {

namespace {

bool IsBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

// 0 blank, 1 letters and digits (and every character above ASCII that is not a
// space), 2 punctuation, 3 line break.
int ClassOf(wchar_t c) {
  if (IsBreak(c)) return 3;
  if (c == L' ' || c == L'\t' || c == 0xA0 || c == 0x3000) return 0;
  // Checked before iswalnum, so the locale never decides a character above 0x7F. 0xA0 and 0x3000
  // were already caught as blanks.
  if (c > 0x7F) return 1;
  if (std::iswalnum(static_cast<wint_t>(c)) || c == L'_') return 1;
  return 2;
}

}  // namespace

// Positions past the end go to the end. For example, in "a\r\nb" position 2 becomes 1, before the
// CR.
std::size_t EditText::Clamp(std::size_t pos) const {
  pos = std::min(pos, text_.size());
  // Never between the CR and the LF of a line break.
  if (pos > 0 && pos < text_.size() && text_[pos - 1] == L'\r' && text_[pos] == L'\n') --pos;
  return pos;
}

void EditText::SetText(std::wstring_view text) {
  text_.assign(text);
  anchor_ = caret_ = 0;
  canUndo_ = false;
  // With Other, the next typing or deleting cannot count as a continuation and takes a fresh undo
  // snapshot of the new text.
  lastEdit_ = Edit::Other;
}

void EditText::Select(std::size_t anchor, std::size_t caret) {
  anchor_ = Clamp(anchor);
  caret_ = Clamp(caret);
  lastEdit_ = Edit::Other;
}

void EditText::MoveCaret(std::size_t position, bool extend) {
  caret_ = Clamp(position);
  if (!extend) anchor_ = caret_;
  lastEdit_ = Edit::Other;
}

bool EditText::Continues(Edit kind) const {
  // A run of typing (or of deleting) at the caret is one step to undo.
  return kind != Edit::Other && kind == lastEdit_ && !HasSelection() && caret_ == lastEditEnd_;
}

// The snapshot is the state before the change. Skipping it inside a run makes undo return to the
// state before the run's first edit.
void EditText::Remember(bool continues) {
  if (continues) return;
  undoText_ = text_;
  undoAnchor_ = anchor_;
  undoCaret_ = caret_;
  canUndo_ = true;
}

bool EditText::ReplaceSelection(std::wstring_view insert, Edit kind, bool *cut) {
  return Replace(insert, kind, cut, Continues(kind));
}

bool EditText::Replace(std::wstring_view insert, Edit kind, bool *cut, bool continues) {
  if (cut) *cut = false;
  std::wstring accepted;
  accepted.reserve(insert.size());
  for (std::size_t i = 0; i < insert.size(); ++i) {
    const wchar_t c = insert[i];
    if (IsBreak(c)) {
      // A single-line text keeps only what comes before the first CR or LF.
      if (!multiLine) break;
      // A CR LF pair is read as one break; a lone CR or LF also becomes CR LF.
      if (c == L'\r' && i + 1 < insert.size() && insert[i + 1] == L'\n') ++i;
      // Numbers-only drops line breaks even in a multi-line text.
      if (numbersOnly) continue;
      accepted += L"\r\n";
      continue;
    }
    if (numbersOnly && (c < L'0' || c > L'9')) continue;
    if (static_cast<std::uint32_t>(c) < 0x20 && !(c == L'\t' && multiLine)) continue;
    if (c == 0x7F || static_cast<std::uint32_t>(c) > 0x10FFFF ||
        (static_cast<std::uint32_t>(c) >= 0xD800 && static_cast<std::uint32_t>(c) <= 0xDFFF)) {
      continue;  // not a character: a lone surrogate or beyond Unicode
    }
    accepted += c;
  }
  // Room left by the limit, in UTF-16 units; whole characters (and whole line
  // breaks) only.
  const std::size_t kept =
      Utf16Length(text_) - Utf16Length(std::wstring_view(text_).substr(selStart(), selEnd() - selStart()));
  // Worked example: limit 10, text of 8 units and a 3-unit selection give kept 5 and room 5.
  std::size_t room = limit > kept ? limit - kept : 0;
  std::size_t take = 0;
  while (take < accepted.size()) {
    const bool pair = accepted[take] == L'\r' && take + 1 < accepted.size() && accepted[take + 1] == L'\n';
    // A line break must fit whole (2 units), and a character above 0xFFFF counts as 2 units.
    const std::size_t units = pair ? 2 : (static_cast<std::uint32_t>(accepted[take]) > 0xFFFF ? 2 : 1);
    if (units > room) break;
    room -= units;
    take += pair ? 2 : 1;
  }
  if (take < accepted.size()) {
    if (cut) *cut = true;
    accepted.resize(take);
  }
  // Nothing to insert and nothing selected: the text and the undo are left unchanged.
  if (accepted.empty() && !HasSelection()) return false;
  Remember(continues);
  const std::size_t start = selStart();
  text_.replace(start, selEnd() - start, accepted);
  anchor_ = caret_ = start + accepted.size();
  lastEdit_ = kind;
  lastEditEnd_ = caret_;
  return true;
}

bool EditText::DeleteBackward(bool word) {
  // Taken before the anchor moves below: the selection made there would make Continues false.
  const bool continues = Continues(Edit::Deleting);
  if (!HasSelection()) {
    if (caret_ == 0) return false;
    // The anchor is moved to make a one-step selection, which Replace then deletes.
    anchor_ = word ? WordLeft(caret_) : CharLeft(caret_);
  }
  return Replace(std::wstring_view(), Edit::Deleting, nullptr, continues);
}

bool EditText::DeleteForward(bool word) {
  const bool continues = Continues(Edit::Deleting);
  if (!HasSelection()) {
    if (caret_ >= text_.size()) return false;
    anchor_ = word ? WordRight(caret_) : CharRight(caret_);
  }
  return Replace(std::wstring_view(), Edit::Deleting, nullptr, continues);
}

std::size_t EditText::CharLeft(std::size_t pos) const {
  if (pos == 0) return 0;
  if (pos >= 2 && text_[pos - 2] == L'\r' && text_[pos - 1] == L'\n') return pos - 2;
  return pos - 1;
}

std::size_t EditText::CharRight(std::size_t pos) const {
  if (pos >= text_.size()) return text_.size();
  if (text_[pos] == L'\r' && pos + 1 < text_.size() && text_[pos + 1] == L'\n') return pos + 2;
  return pos + 1;
}

std::size_t EditText::WordLeft(std::size_t pos) const {
  pos = std::min(pos, text_.size());
  while (pos > 0 && ClassOf(text_[pos - 1]) == 0) --pos;
  if (pos == 0) return 0;
  if (ClassOf(text_[pos - 1]) == 3) return CharLeft(pos);
  const int cls = ClassOf(text_[pos - 1]);
  while (pos > 0 && ClassOf(text_[pos - 1]) == cls) --pos;
  return pos;
}

std::size_t EditText::WordRight(std::size_t pos) const {
  if (pos >= text_.size()) return text_.size();
  // Worked example: in "foo  bar" from 0 this skips "foo", then the two blanks, and returns 5.
  const int cls = ClassOf(text_[pos]);
  if (cls == 3) return CharRight(pos);
  if (cls != 0) {
    while (pos < text_.size() && ClassOf(text_[pos]) == cls) ++pos;
  }
  while (pos < text_.size() && ClassOf(text_[pos]) == 0) ++pos;
  return pos;
}

void EditText::SelectWordAt(std::size_t pos) {
  pos = Clamp(pos);
  std::size_t start = pos, end = pos;
  // The character at the position, or the one before it at the end of a run.
  std::size_t probe = pos < text_.size() && ClassOf(text_[pos]) != 3 ? pos : (pos > 0 ? pos - 1 : pos);
  if (probe < text_.size() && ClassOf(text_[probe]) != 3) {
    const int cls = ClassOf(text_[probe]);
    start = probe;
    end = probe;
    while (start > 0 && ClassOf(text_[start - 1]) == cls) --start;
    while (end < text_.size() && ClassOf(text_[end]) == cls) ++end;
  }
  anchor_ = start;
  caret_ = end;
  lastEdit_ = Edit::Other;
}

// The current state goes into the undo slot, so a second Undo restores it.
bool EditText::Undo() {
  if (!canUndo_) return false;
  std::swap(text_, undoText_);
  const std::size_t a = undoAnchor_, c = undoCaret_;
  undoAnchor_ = anchor_;
  undoCaret_ = caret_;
  anchor_ = std::min(a, text_.size());
  caret_ = std::min(c, text_.size());
  lastEdit_ = Edit::Other;
  return true;
}

}  // namespace platform
