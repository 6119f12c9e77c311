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

int main(int argc, char** argv) {
  // Before anything else: a SIGTERM while the program starts (a service stopped at once) waits
  // for the loop, which ends cleanly with 0, instead of killing the process half-started.
  app::BlockStopSignals();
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
