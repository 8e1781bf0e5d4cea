// What a failed write to standard output does to the program's end, as GNU tools have it:
// the output the caller asked for is lost, so a status of 0 becomes 1 and the error is
// named on standard error. Used by the options that print (--help, --version) and by a
// run whose screen is redirected, which still saves first.
#ifndef ZELKORA_PLATFORM_OUTPUT_ERRORS_H_
#define ZELKORA_PLATFORM_OUTPUT_ERRORS_H_

namespace zelkora {

// The exit status once standard output is done. error is the errno value of the first
// write to it that failed, 0 when all went out. Any failure turns ExitDone into ExitFailed;
// other statuses (ExitErrorStop) stay. It is named in one line on standard error,
// "zelkora: write error: No space left on device", unless it is a closed pipe (EPIPE):
// a reader that stopped reading ends the program quietly, as it would a filter.
int StatusAfterOutput(int status, int error);

// Flushes what stdio holds for standard output: the errno value of a write of it that
// failed (now or earlier), 0 when all went out.
int FlushStandardOutput();

}  // namespace zelkora

#endif  // ZELKORA_PLATFORM_OUTPUT_ERRORS_H_
