/*
 * Raises failures as exceptions and turns them into one line of text. ErrorStop throws a Failure
 * with its number and place; a catch block gets it back through CaughtFailure, which also converts
 * exhausted memory; FailureReportLine then joins the message and the hashed place. No state is
 * kept between the calls.
 */
#include "cells/failure.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string_view>

namespace zelkora {

namespace {

// The trailing space is part of the report: with the one before "at" it makes two.
constexpr std::string_view ModuleName = "ZELKORA ";

struct ErrorText {
  ErrorNumber Number;
  std::string_view Message;
};

constexpr ErrorText ErrorTexts[] = {
    {IllegalFunctionCall, "Illegal function call"},
    {OutOfMemory, "Out of memory"},
    {DeviceFault, "Device fault"},
    {FileNotFound, "File not found"},
    {DeviceIoError, "Device I/O error"},
    {DiskFull, "Disk full"},
    {InputPastEnd, "Input past end of file"},
    {TooManyFiles, "Too many files"},
    {DeviceUnavailable, "Device unavailable"},
    {PermissionDenied, "Permission denied"},
    {DiskNotReady, "Disk not ready"},
    {DiskMediaError, "Disk-media error"},
    {PathFileAccessError, "Path/File access error"},
};

// The place of a failure: a 16-bit hash of the source file's name (not its directory, so
// every build names the same place alike) and the line number.
std::string Place(const SourceLocation& where) {
  std::string_view file = where.file_name();
  // A name without a separator is hashed whole.
  if (size_t slash = file.find_last_of("/\\"); slash != std::string_view::npos)
    file.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : file) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  // Folds the upper half into the lower, so all 32 bits affect the result.
  unsigned segment = ((hash >> 16) ^ hash) & 0xFFFFu;
  unsigned offset = where.line() & 0xFFFFu;
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", segment, offset);
  return text;
}

}  // namespace

void ErrorStop(ErrorNumber number, SourceLocation where) {
  throw Failure{number, where};
}

Failure CaughtFailure(SourceLocation where) {
  try {
    // Rethrows the exception being handled to sort it by type; with none active this ends in
    // std::terminate.
    throw;
  } catch (const Failure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return Failure{OutOfMemory, where};
  }
}

std::string ErrorMessage(int number) {
  for (const auto& error : ErrorTexts) {
    if (error.Number == number) return std::string(error.Message);
  }
  return "Internal error";
}

std::string FailureReportLine(const Failure& failure) {
  std::string line = ErrorMessage(failure.Number);
  line += " in module ";
  line += ModuleName;
  line += " at address ";
  line += Place(failure.Where);
  return line;
}

}  // namespace zelkora
