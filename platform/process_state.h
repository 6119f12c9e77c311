// The process-wide mutable state of the platform library, named here and nowhere else: one
// record per floor, in the floor's own *_state.h, reached through the floor's accessor. Each is
// built on first use (other libraries' static initialisers may call in) and never destroyed
// (threads may outlive exit). New global state goes into one of these records, never into a
// free-standing static elsewhere. The base floor has none (the last error is per thread); the
// backends' state lives in the backend objects that the core's record owns.
//
// The floors are linked into the one shared library only, so each record exists once per
// process. A program that links lower floors itself instead of the library (Thermwatch: base and
// system) has those floors' records and no others.
#pragma once

#include "platform/core/core_state.h"  // CoreProcessState(): windows, queues, timers, the clock,
                                       // the in-process clipboard, drag and drop
#include "platform/gdi/gdi_state.h"  // GdiProcessState(): the handle table, stock objects, the
                                     // text engine, GDI+ start-up
#include "platform/shell/shell_state.h"  // ShellProcessState(): the notification-area icons
#include "platform/system/system_state.h"  // SystemProcessState(): hot-plug recipients, the
                                           // settings file's refusal, module resources
