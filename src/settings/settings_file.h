// VELTRANE.INI: the 33 settings lines, each followed by CR LF, nothing before, between or
// after them. Reading takes the file as a sequence of values (settings_reader.h has the
// rules: commas and CR end a value, a value may stand between double quotes, NUL bytes are
// dropped and byte 26 ends the data). Writing quotes only the values that would not read
// back otherwise, so every file this module writes reads back into the values written.
#ifndef ZELKORA_SETTINGS_SETTINGS_FILE_H_
#define ZELKORA_SETTINGS_SETTINGS_FILE_H_

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "settings/setup_state.h"

namespace zelkora {

class FileSystem;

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
// followed: error 75. The file is read under a shared lock (waiting up to 10 s for an
// in-place rewrite by another run, else error 70), released before the function returns.
// True when the file was read.
bool LoadSettings(SetupState& state, FileSystem& files);

// Opens the file at `path` (VELTRANE.INI, or one a script names) as LoadSettings opens
// VELTRANE.INI (its links, its lock) and hands its bytes from the start, in pieces, to `take`
// until it returns false or the file ends; false when there is no ordinary file of that
// name. A read error stops as LoadSettings's do; the data is not judged.
bool ScanSettingsFile(FileSystem& files, std::string_view path,
                      const std::function<bool(std::string_view)>& take);

// Replaces VELTRANE.INI (or the file its symbolic links lead to, by the same rule as
// LoadSettings) by the 33 lines: written to a new file beside it, readable by this process
// alone, that takes the old one's owner, group and extended attributes and then its mode,
// flushed, then renamed over it, so a failure or a crash leaves the old file whole. A
// temporary file left by a crash ("<name>.<pid>-<n>.tmp") is never read and harms nothing.
// Where a rename cannot keep the file's identity (the directory refuses a new file, has no
// room for one or is read-only, refuses the rename, the file has other names, or the new
// file cannot take its owner, group or attributes) the file is rewritten in place under an
// exclusive lock, so that a failure puts its old bytes back (a crash may leave a mix of old
// and new lines). From the first change on disk to the end, the signals that end or stop the
// program wait (FileSystem::HoldSignals). A file without any write permission bit is
// read-only, also for root: error 75, file unchanged.
void SaveSettings(const SetupState& state, FileSystem& files);

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_SETTINGS_FILE_H_
