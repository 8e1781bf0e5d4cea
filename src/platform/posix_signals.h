// The signal side of the POSIX terminal: the state its handlers read, kept in plain data
// that async-signal-safe code can use, and what the terminal's class asks of it.
#ifndef ZELKORA_PLATFORM_POSIX_SIGNALS_H_
#define ZELKORA_PLATFORM_POSIX_SIGNALS_H_

#include <string_view>

namespace zelkora {

// A SIGINT from here on sets the break flag (TakeBreakFlag), before any takeover too.
void CatchBreaks();
// Raw mode when input is a terminal, the handlers installed, the modes' start sequence
// written to a terminal. normal_cursor: what gives the cursor its shape back where the
// terminal reports none. lines: the run is plain lines instead, in the terminal's own line
// editing (LineMode), and neither the takeover nor any end writes a sequence.
void TakeOverTerminal(bool input_tty, bool output_tty, std::string_view normal_cursor,
                      bool lines = false);
// The restore of every end, and of the signals that end or stop the program: the kept end
// first when with_end, then the cursor's own shape, the paste marks off, the modes' undo
// and the saved termios.
// Once per takeover.
void GiveTerminalBack(bool with_end);

// Whether the terminal's modes found at the takeover turned a typed CR into LF (ICRNL).
bool FoundModesReadCrAsLf();

// Writes to standard output, whole, noting the first error.
void WriteScreen(std::string_view bytes);
void WriteStandardError(std::string_view text);
// The errno value of the first write to standard output that failed, 0 while none has.
int ScreenWriteError();
// The read end of the self-pipe a handler wakes a wait through; -1 before the takeover.
int WakeReadFd();

// The bytes a signal's end sends first (KeepForSignalEnd).
void KeepSignalEnd(std::string_view bytes);
// The bytes that give the cursor its own shape back at the end.
void SetCursorRestoreBytes(std::string_view bytes);
// The cursor shape was asked for: an end waits for the device attributes after its
// answer, so that they are not typed into the shell; false once they came.
void AwaitAttributesAtEnd(bool awaited);
// The renderer set a shape: the end gives the terminal's own back.
void NoteCursorShapeChanged();
// The terminal is asked to mark pastes: every end turns that off, a continue on again.
void NotePastesMarked();

bool TakeBreakFlag();
bool TakeRepaintFlag();

}  // namespace zelkora

#endif  // ZELKORA_PLATFORM_POSIX_SIGNALS_H_
