/*
 * Converts the test's wide strings to CString and passes them to the program's ShowMessageBox,
 * returning its answer unchanged.
 */
#include "x11_program_box.h"

#include "app/message_box.h"

namespace x11test {

unsigned ShowProgramMessageBox(const std::wstring &message, const std::wstring &title, int kind) {
  return app::ShowMessageBox(CString(message.c_str()), CString(title.c_str()), kind);
}

}  // namespace x11test
