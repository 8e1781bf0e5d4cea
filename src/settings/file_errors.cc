#include "settings/file_errors.h"

#include <cerrno>

namespace zelkora {
namespace {

bool IsLoadingStep(FileStep step) {
  return step == FileStep::ExistenceTest || step == FileStep::OpenForReading ||
         step == FileStep::Read || step == FileStep::CloseAfterReading;
}

}  // namespace

ErrorNumber FileErrorNumber(FileStep step, int error) {
  switch (error) {
    case ENOENT:
      // Gone since the existence test; while saving, a directory on the way is missing.
      return IsLoadingStep(step) ? FileNotFound : PathFileAccessError;
    case ENOSPC:
      // Creating a name (a new file, a rename that grows the directory) needs room in the
      // directory; anything else ran out of room for data.
      return step == FileStep::CreateTemporary || step == FileStep::Rename ? TooManyFiles
                                                                           : DiskFull;
#ifdef EDQUOT  // not on Windows
    case EDQUOT:
#endif
    case EFBIG:
      return DiskFull;
    case EMFILE:
    case ENFILE:
      return TooManyFiles;
    case EAGAIN:           // a lock another program holds (past the wait, or mandatory)
#if EWOULDBLOCK != EAGAIN  // the same value on Linux, not on Windows
    case EWOULDBLOCK:
#endif
    case ETXTBSY:
    case EBUSY:
    case EDEADLK:
    case ENOLCK:
    case EROFS:
      return PermissionDenied;
    case EPERM:
      // Opening an existing file for writing, or replacing it, fails with EPERM when it is
      // marked immutable or append-only: the write-protected case.
      return step == FileStep::OpenForWriting || step == FileStep::RewriteInPlace ||
                     step == FileStep::Rename
                 ? PermissionDenied
                 : PathFileAccessError;
    case EIO:
      return IsLoadingStep(step) || step == FileStep::FindTarget ? DeviceIoError : DeviceFault;
    case NoMediumErrno:
      return DiskNotReady;
    case WrongMediumErrno:
      return DiskMediaError;
    case ENODEV:
    case ENXIO:
      return DeviceUnavailable;
    default:
      return PathFileAccessError;
  }
}

void FileErrorStop(FileStep step, int error, SourceLocation where) {
  throw Failure{FileErrorNumber(step, error), where, error, static_cast<int>(step)};
}

std::string_view FileStepText(int step) {
  switch (static_cast<FileStep>(step)) {
    case FileStep::ExistenceTest:
      return "cannot be looked up";
    case FileStep::OpenForReading:
      return "cannot be opened";
    case FileStep::Read:
      return "cannot be read";
    case FileStep::CloseAfterReading:
      return "cannot be closed after reading";
    case FileStep::FindTarget:
      return "cannot follow its links";
    case FileStep::OpenForWriting:
    case FileStep::Write:
      return "cannot be written";
    case FileStep::CreateTemporary:
      return "cannot create the new file beside it";
    case FileStep::RewriteInPlace:
      return "cannot be opened to rewrite it";
    case FileStep::Lock:
      return "cannot be locked";
    case FileStep::ReadBack:
      return "cannot be read back";
    case FileStep::SetMode:
      return "cannot give the new file its permissions";
    case FileStep::Flush:
      return "cannot be flushed to disk";
    case FileStep::Truncate:
      return "cannot be cut to its new length";
    case FileStep::CloseAfterWriting:
      return "cannot be closed after writing";
    case FileStep::Rename:
      return "cannot put the new file in its place";
    case FileStep::FlushDirectory:
      return "cannot flush its directory";
  }
  return "cannot be used";
}

}  // namespace zelkora
