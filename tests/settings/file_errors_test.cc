// Which error number the report shows for each system error code, by step.
#include "settings/file_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace zelkora {
namespace {

// One expected mapping. The step matters as much as the code: ENOSPC gives 61 at Write but 67 at
// CreateTemporary and Rename, and ENOENT gives 53 while reading but 75 while creating.
struct MappingCase {
  FileStep step;
  // Written by macro name where there is one, because errno values differ between systems.
  int error;
  int number;
  // Only printed when the row fails; it is not compared with anything.
  const char* why;
};

// EIO splits by purpose, not by direction: Read gives 57, but ReadBack gives 25 like Write, since
// it belongs to a rewrite. EPERM and EACCES also differ, 70 against 75. The last two rows hold the
// fallback, 75, for a known code without its own number and for an unknown one. Rows are checked
// independently, so their order does not matter.
const MappingCase MappingCases[] = {
    {FileStep::OpenForReading, ENOENT, 53, "gone since the existence test"},
    {FileStep::Read, ENOENT, 53, "gone while reading"},
    {FileStep::CreateTemporary, ENOENT, 75, "a directory on the way is missing"},
    {FileStep::Write, ENOSPC, 61, "disk full"},
#ifdef EDQUOT  // not on Windows
    {FileStep::Write, EDQUOT, 61, "quota"},
#endif
    {FileStep::Flush, ENOSPC, 61, "delayed allocation fails at fsync"},
#ifdef EDQUOT
    {FileStep::CloseAfterWriting, EDQUOT, 61, "network file systems report quota at close"},
#endif
    {FileStep::CreateTemporary, ENOSPC, 67, "no room in the directory for a new file"},
    {FileStep::Rename, ENOSPC, 67, "the directory cannot grow"},
    {FileStep::OpenForReading, EMFILE, 67, "no handle free in the process"},
    {FileStep::CreateTemporary, ENFILE, 67, "no handle free in the system"},
    {FileStep::OpenForReading, EAGAIN, 70, "a mandatory lock"},
    {FileStep::OpenForWriting, EWOULDBLOCK, 70, "a mandatory lock"},
    {FileStep::OpenForWriting, ETXTBSY, 70, "a running program's file"},
    {FileStep::OpenForWriting, EPERM, 70, "an immutable file"},
    {FileStep::Rename, EPERM, 70, "an immutable file cannot be replaced"},
    {FileStep::CreateTemporary, EROFS, 70, "a read-only file system"},
    {FileStep::CreateTemporary, EACCES, 75, "a refusal"},
    {FileStep::OpenForReading, EACCES, 75, "no read permission"},
    {FileStep::ReadBack, EIO, 25, "a fault reading what a rewrite in place overwrites"},
    {FileStep::Truncate, EFBIG, 61, "a file that cannot take its new length"},
    {FileStep::FindTarget, ELOOP, 75, "a loop of links"},
    {FileStep::Read, EISDIR, 75, "not a file"},
    {FileStep::Read, EIO, 57, "a read error"},
    {FileStep::ExistenceTest, EIO, 57, "a read error"},
    {FileStep::Write, EIO, 25, "a write fault"},
    {FileStep::Flush, EIO, 25, "a write fault found at fsync"},
    {FileStep::FlushDirectory, EIO, 25, "a write fault found at fsync"},
    {FileStep::OpenForReading, NoMediumErrno, 71, "no medium"},
    {FileStep::OpenForReading, WrongMediumErrno, 72, "wrong medium"},
    {FileStep::OpenForReading, ENODEV, 68, "no such device"},
    {FileStep::OpenForReading, ENXIO, 68, "no such device"},
    {FileStep::Write, EINVAL, 75, "anything else"},
    {FileStep::Write, 12345, 75, "an unknown code"},
};

TEST(FileErrorNumberTest, MapsEachCodeByStep) {
  // A failed row does not end the loop, so one run reports every wrong mapping.
  for (const MappingCase& c : MappingCases) {
    // The step is printed as its integer value, to be looked up in FileStep's declaration.
    EXPECT_EQ(FileErrorNumber(c.step, c.error), c.number)
        << c.why << " (errno " << c.error << ", step " << static_cast<int>(c.step) << ")";
  }
}

}  // namespace
}  // namespace zelkora
