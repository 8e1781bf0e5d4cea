/*
 * Follows Windows error codes through two stages: ErrnoOfWindowsError turns the code into an errno
 * value, then FileErrorNumber combines that with the file step to give the reported number. The
 * step matters: ENOSPC becomes 61 during a write but 67 while creating the temporary file.
 */
#include "platform/windows_error_codes.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "settings/file_errors.h"

namespace zelkora {
namespace {

// Through the one mapping function, as the report shows them.
TEST(WindowsErrorCodes, BecomeTheReportsErrorNumbers) {
  struct {
    const char* name;
    unsigned long code;
    FileStep step;
    // The value between the stages is checked too, so a failure shows which of the two mappings
    // changed.
    int errno_value;
    int number;
  } cases[] = {
      {"file not found, while loading", 2, FileStep::OpenForReading, ENOENT, 53},
      {"path not found, while saving", 3, FileStep::CreateTemporary, ENOENT, 75},
      {"access denied", 5, FileStep::CreateTemporary, EACCES, 75},
      {"sharing violation (32, not EPIPE)", 32, FileStep::OpenForWriting, EBUSY, 70},
      {"lock violation", 33, FileStep::Rename, EBUSY, 70},
      {"write-protected disk", 19, FileStep::Write, EROFS, 70},
      {"too many open files", 4, FileStep::OpenForReading, EMFILE, 67},
      {"disk full while writing", 112, FileStep::Write, ENOSPC, 61},
      {"disk full while creating", 39, FileStep::CreateTemporary, ENOSPC, 67},
      {"no such drive", 15, FileStep::OpenForReading, ENODEV, 68},
      {"no disk in the drive", 21, FileStep::OpenForReading, NoMediumErrno, 71},
      {"a disk the drive cannot read", 26, FileStep::Read, WrongMediumErrno, 72},
      {"a read fault", 30, FileStep::Read, EIO, 57},
      {"a write fault", 29, FileStep::Write, EIO, 25},
      {"file exists", 80, FileStep::CreateTemporary, EEXIST, 75},
      {"unknown", 999999, FileStep::Write, EINVAL, 75},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrnoOfWindowsError(c.code), c.errno_value) << c.name;
    EXPECT_EQ(FileErrorNumber(c.step, ErrnoOfWindowsError(c.code)), c.number) << c.name;
  }
  // Only the first stage is checked here; the table already takes EEXIST through the second, by
  // way of code 80.
  EXPECT_EQ(ErrnoOfWindowsError(183), EEXIST) << "already exists, the other code for it";
}

}  // namespace
}  // namespace zelkora
