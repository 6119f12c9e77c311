/*
 * Keeps one last-error code for each thread, which starts at zero.
 */
#include "platform/base/last_error.h"

namespace {

thread_local DWORD tlsLastError = 0;

}  // namespace

DWORD GetLastError() { return tlsLastError; }
void SetLastError(DWORD code) { tlsLastError = code; }
