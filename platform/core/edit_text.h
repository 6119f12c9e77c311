// The text model of the platform's "Edit" class: the text, the selection, the
// limit counted in UTF-16 units, filtering of what is typed or pasted, word
// steps and one level of undo. No window and no drawing, so it can be driven
// and measured on its own.
//
// wchar_t holds a whole code point here; a character outside the Basic
// Multilingual Plane is one wchar_t but two UTF-16 units, and the limit counts
// it as two.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class EditText {
 public:
  // What the text accepts.
  bool multiLine = false;
  bool numbersOnly = false;
  // The most UTF-16 units typing and pasting may make the text hold.
  std::size_t limit = 30000;

  const std::wstring &text() const { return text_; }
  std::size_t anchor() const { return anchor_; }
  std::size_t caret() const { return caret_; }
  std::size_t selStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  std::size_t selEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
  bool HasSelection() const { return anchor_ != caret_; }
  std::wstring SelectedText() const { return text_.substr(selStart(), selEnd() - selStart()); }

  // Replaces the whole text (no limit, no filter; the undo is cleared). The
  // caret goes to 0.
  void SetText(std::wstring_view text);
  // Selection by indexes (clamped; a position inside a line break moves before
  // it).
  void Select(std::size_t anchor, std::size_t caret);
  void MoveCaret(std::size_t position, bool extend);

  enum class Edit { Typing, Deleting, Other };
  // Replaces the selection with `insert` after filtering it (single line: up to
  // its first line break; multi-line: line breaks become CR LF; numbers only:
  // digits only; other control characters dropped) and cutting it to what the
  // limit leaves room for. Returns true when the text changed; `cut` tells
  // whether the limit cut something off.
  bool ReplaceSelection(std::wstring_view insert, Edit kind, bool *cut = nullptr);
  // Backspace and Delete: the selection, or the character (a line break as a
  // whole, or the word when `word`) before or after the caret. True when the
  // text changed.
  bool DeleteBackward(bool word);
  bool DeleteForward(bool word);

  // Positions one step away: a character (a CR LF as one) or a word.
  std::size_t CharLeft(std::size_t pos) const;
  std::size_t CharRight(std::size_t pos) const;
  std::size_t WordLeft(std::size_t pos) const;
  std::size_t WordRight(std::size_t pos) const;
  // Selects the word (or the run of spaces, or the punctuation) at `pos`.
  void SelectWordAt(std::size_t pos);

  // Undo swaps the text with the one before the last run of edits, so a second
  // undo redoes.
  bool CanUndo() const { return canUndo_; }
  bool Undo();
  void ClearUndo() { canUndo_ = false; }

 private:
  bool Continues(Edit kind) const;
  void Remember(bool continues);
  bool Replace(std::wstring_view insert, Edit kind, bool *cut, bool continues);
  std::size_t Clamp(std::size_t pos) const;

  std::wstring text_;
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  std::wstring undoText_;
  std::size_t undoAnchor_ = 0;
  std::size_t undoCaret_ = 0;
  bool canUndo_ = false;
  Edit lastEdit_ = Edit::Other;
  std::size_t lastEditEnd_ = 0;  // where the caret stood after the last typing or deleting
};

}  // namespace platform
