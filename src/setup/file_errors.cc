#include "setup/file_errors.h"

#include <cerrno>

namespace zelkora {
namespace {

bool IsLoadingStep(FileStep step) {
  return step == FileStep::ExistenceTest || step == FileStep::OpenForReading ||
         step == FileStep::Read || step == FileStep::CloseAfterReading;
}

}  // namespace

int FileErrorNumber(FileStep step, int error) {
  switch (error) {
    case ENOENT:
      // Gone since the existence test; while saving, a directory on the way is missing.
      return IsLoadingStep(step) ? 53 : 75;
    case ENOSPC:
      // Creating a name (a new file, a rename that grows the directory) needs room in the
      // directory; anything else ran out of room for data.
      return step == FileStep::CreateTemporary || step == FileStep::Rename ? 67 : 61;
    case EDQUOT:
    case EFBIG:
      return 61;
    case EMFILE:
    case ENFILE:
      return 67;
    case EAGAIN:  // a mandatory lock refused the access (EWOULDBLOCK is the same value)
    case ETXTBSY:
    case EBUSY:
    case EDEADLK:
    case ENOLCK:
    case EROFS:
      return 70;
    case EPERM:
      // Opening an existing file for writing, or replacing it, fails with EPERM when it is
      // marked immutable or append-only: the write-protected case.
      return step == FileStep::OpenForWriting || step == FileStep::RewriteInPlace ||
                     step == FileStep::Rename
                 ? 70
                 : 75;
    case EIO:
      return IsLoadingStep(step) || step == FileStep::FindTarget ? 57 : 25;
#ifdef ENOMEDIUM  // Linux only
    case ENOMEDIUM:
      return 71;
    case EMEDIUMTYPE:
      return 72;
#endif
    case ENODEV:
    case ENXIO:
      return 68;
    default:
      return 75;
  }
}

}  // namespace zelkora
