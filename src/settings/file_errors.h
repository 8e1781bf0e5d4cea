// The one place where a system error code (errno) met while loading or saving
// VELTRANE.INI becomes the error number that the failure report shows. The step says
// what was being done, since the same code means different things when reading and writing.
#ifndef ZELKORA_SETTINGS_FILE_ERRORS_H_
#define ZELKORA_SETTINGS_FILE_ERRORS_H_

#include <cerrno>
#include <string_view>

#include "cells/failure.h"

namespace zelkora {

enum class FileStep {
  // Loading.
  ExistenceTest,   // looking VELTRANE.INI up before opening it
  OpenForReading,  // opening it and checking what was opened
  Read,
  CloseAfterReading,
  // Saving.
  FindTarget,       // following a symbolic link to the file to replace
  OpenForWriting,   // the check that the file to replace may be written
  CreateTemporary,  // the new file next to it
  RewriteInPlace,   // opening the old file itself, to write it in place
  Lock,             // the exclusive lock an in-place rewrite holds
  ReadBack,         // reading the bytes an in-place rewrite is about to overwrite
  Write,
  SetMode,   // giving the new file its permission bits, the last step before its flush
  Flush,     // fsync of the written file
  Truncate,  // cutting a file rewritten in place to its new length
  CloseAfterWriting,
  Rename,
  FlushDirectory,
};

// "No medium in the drive" and "a medium of a type the drive cannot handle". Linux has
// errno values for them; elsewhere (Windows) these two stand in, beyond every errno value,
// so that a file system can still report them.
#ifdef ENOMEDIUM
constexpr int NoMediumErrno = ENOMEDIUM;
constexpr int WrongMediumErrno = EMEDIUMTYPE;
#else
constexpr int NoMediumErrno = 100001;
constexpr int WrongMediumErrno = 100002;
#endif

// The report's error number for `error` (an errno value, not 0) at `step`. Codes with no
// better match give PathFileAccessError.
ErrorNumber FileErrorNumber(FileStep step, int error);
// Raises the failure of `step` with `error`: FileErrorNumber's number, with the step and the
// system's error kept for a command's message.
[[noreturn]] void FileErrorStop(FileStep step, int error,
                                SourceLocation where = SourceLocation::current());
// What failed at the step, as a command says it of the file: "cannot be read".
std::string_view FileStepText(int step);

}  // namespace zelkora

#endif  // ZELKORA_SETTINGS_FILE_ERRORS_H_
