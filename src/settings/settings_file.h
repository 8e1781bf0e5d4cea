// VELTRANE.INI: the 33 settings lines, each followed by CR LF, nothing before, between or
// after them. Reading takes the file as a sequence of values (settings_reader.h has the
// rules: commas and CR end a value, a value may stand between double quotes, NUL bytes are
// dropped and byte 26 ends the data). Writing quotes only the values that would not read
// back otherwise, so every file this module writes reads back into the values written.
#ifndef ZELKORA_SETTINGS_SETTINGS_FILE_H_
#define ZELKORA_SETTINGS_SETTINGS_FILE_H_

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "settings/setup_state.h"

namespace zelkora {

class FileSystem;
class Process;

constexpr std::string_view SettingsFileName = "VELTRANE.INI";

// The first 33 values of `data` by the reading rules; nullopt when the data ends before
// the 33rd value begins (error 62). LoadSettings's reading of bytes in memory, without a
// file: the tests, fuzzers and benchmarks of the rules read through it.
std::optional<SettingsImage> ReadSettingsValues(std::string_view data);

// Whether some writing of `text` as a line reads back as it (up to the blanks and tabs the
// reader trims): false for a byte 26, or a double quote together with a comma, CR or LF.
bool CanBeWritten(std::string_view text);

// The exact bytes SaveSettings writes. A line holding a comma, CR or LF is written between
// double quotes; a line whose first character after its blanks is a double quote gets a
// leading tab (which the reader drops) so that it does not read as quoted; every other
// line is written byte for byte. A line that CanBeWritten refuses (nothing a run stores makes
// one) stops the run with error 5 (IllegalFunctionCall), so SaveSettings writes nothing.
std::string FormatSettings(const SettingsImage& lines);

// Fills the 33 settings lines from VELTRANE.INI, or with empty texts when there is no
// ordinary file of that name (a directory, FIFO, socket, device or dangling link is none).
// A symbolic link another user planted in a sticky directory that anyone may write is not
// followed, and a file with other names there is not read: error 75. The file opened is the
// one its links led to (never through a link; anything else there now: error 75). No lock is
// taken: a file that changed while it was read is read again, up to 3 times, then error 70.
// True when the file was read.
bool LoadSettings(SetupState& state, FileSystem& files, Process& process);

// What ScanSettingsFile hands the file's bytes to.
struct SettingsScan {
  // Before each pass from the start: the first, and again when the file changed meanwhile.
  std::function<void()> Begin;
  // The next bytes; false: no more are wanted.
  std::function<bool(std::string_view)> Take;
  // The next `count` bytes are NULs (a hole of a sparse file); false as above.
  std::function<bool(std::uint64_t count)> TakeNuls;
};

// Opens the file at `path` (VELTRANE.INI, or one a script names) as LoadSettings opens
// VELTRANE.INI (its links, its checks, reading again after a change) and hands its bytes
// from the start to `scan`; false when there is no ordinary file of that name. `locked`: the
// handle of the file an update holds locked (SettingsLock), read instead of opening `path`.
// A read error stops as LoadSettings's do; the data is not judged.
bool ScanSettingsFile(FileSystem& files, Process& process, const SettingsScan& scan,
                      std::string_view path = SettingsFileName, int locked = -1);

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_SETTINGS_FILE_H_
