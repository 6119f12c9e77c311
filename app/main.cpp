// The program's entry point: the command line decides between the window, the headless feed, a
// setting, the status of the running instance, and the informational options.
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_identity.h"
#include "app/command_line.h"
#include "app/headless.h"
#include "app/instance_control.h"
#include "app/window_mode.h"

namespace {

// A SIGTERM, SIGINT or SIGHUP while the program starts (a service stopped or reloaded at once)
// must wait for the loop, which ends cleanly with 0 or re-reads the settings, instead of ending
// the process half-started by the default action. The loader runs an executable's preinit
// functions as soon as every library is mapped and relocated, before any library's constructor
// and long before main: the earliest point a program can reach.
void BlockStopSignalsAtLoad(int, char**, char**) { app::BlockStopSignals(); }

[[gnu::section(".preinit_array"), gnu::used]] void (*const kBlockStopSignalsAtLoad)(int, char**, char**) =
    BlockStopSignalsAtLoad;

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const app::CommandLine line = app::ParseCommandLine(args);
  // The commands without a loop keep the default actions.
  if (line.mode != app::ProgramMode::kHeadless && line.mode != app::ProgramMode::kWindow) app::UnblockStopSignals();
  switch (line.mode) {
    case app::ProgramMode::kHeadless:
      return app::RunHeadless();
    case app::ProgramMode::kSet:
      return app::StoreSettingFromCommandLine(line.settingName, line.settingValue);
    case app::ProgramMode::kHelp:
      std::fputs(app::UsageText().c_str(), stdout);
      return 0;
    case app::ProgramMode::kVersion:
      std::printf("%ls\n", app::kProgramVersion);
      return 0;
    case app::ProgramMode::kPrintUdevRules:
      std::fputs(app::UdevRulesText().c_str(), stdout);
      return 0;
    case app::ProgramMode::kWindow:
      return app::RunWindowMode(line.hide);
    case app::ProgramMode::kStatus:
      return app::QueryStatus();
    case app::ProgramMode::kUsageError:
      std::fprintf(stderr, "velmora-quillon: %s\n\n%s", line.error.c_str(), app::UsageText().c_str());
      return 2;
  }
  return 2;
}
