#include "tools/typical_run_frames.h"

#include <functional>
#include <string_view>

#include "console/console.h"
#include "console/program_end.h"
#include "program/run_setup.h"
#include "support/memory_file_system.h"
#include "support/script_terminal.h"

namespace zelkora {
namespace {

// The keys in the pieces a person types them in. Each piece arrives only once the program
// waits for a key, so the frame before a piece is the one shown while the sysop types it.
struct Piece {
  std::string_view Keys;
  std::string_view Frame = {};  // the frame shown before this piece, if it is one
  std::string_view Title = {};
};

constexpr Piece Pieces[] = {
    {"\r", "instructions", "The instruction screen and its question"},
    {"123\r"},
    {"c:\\veltin\r"},
    {"c:\\veltout\r"},
    {"c:\\util"},
    {"ity\r", "settings", "The settings screen while the log directory is typed"},
    {"1\r"},
    {"game.cfg\r"},
    {"c:\\doors\\game\r"},
    {"x\r", "doors", "The door selection screen with door 1 marked"},
    {" ", "completion", "The completion screen"},
};

// Calls back at every wait with no time limit, before it takes the next piece.
class WaitingTerminal : public ScriptTerminal {
 public:
  std::function<void()> OnWait;

  // Every read of the script comes here, the completion key's one byte at a time too.
  ReadResult ReadSome(std::string& out, int timeout_ms, std::size_t most) override {
    if (timeout_ms < 0 && OnWait) OnWait();
    return ScriptTerminal::ReadSome(out, timeout_ms, most);
  }
};

}  // namespace

TypicalRun DriveTypicalRun(const Coordinator& coordinator) {
  TypicalRun run;
  WaitingTerminal terminal;
  for (const Piece& piece : Pieces) {
    terminal.Later(piece.Keys);
    run.Keys += piece.Keys;
  }
  Console console(terminal);
  std::vector<TextScreen> waits;
  terminal.OnWait = [&] { waits.push_back(console.Screen); };
  MemoryFileSystem files;
  try {
    RunSetup("", console, files, files.ProcessSeam(), coordinator);
  } catch (const ProgramExit& exit) {
    run.Status = exit.Status;
  }
  run.File = files.File();
  run.Waits = static_cast<int>(waits.size());
  for (size_t i = 0; i < std::size(Pieces) && i < waits.size(); ++i) {
    if (Pieces[i].Frame.empty()) continue;
    run.Frames.push_back({std::string(Pieces[i].Frame), std::string(Pieces[i].Title), waits[i]});
  }
  return run;
}

}  // namespace zelkora
