// A script's lines in the console's terms: Unicode to a console, the console's code page
// when redirected, so that cmd's for /f reads back what was shown.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "cells/utf16.h"
#include "cells/utf8.h"
#include "console/script_output.h"
#include "platform/backends.h"
#include "platform/named_input.h"
#include "platform/windows_error_codes.h"

namespace zelkora {
namespace {

int ErrnoOfOutput(DWORD error) {
  if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA) return EPIPE;
  const int number = ErrnoOfWindowsError(error);
  return number == EINVAL ? EIO : number;
}

std::string WithCrLf(std::string_view lines) {
  std::string text;
  for (char c : lines) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

// Through WideCharToMultiByte, which has the system's table of every other code page: a
// character it would write as a look-alike or a default character has no form there.
PagedLines OtherPageLines(std::string_view lines, UINT page) {
  PagedLines paged;
  std::size_t index = 0;
  for (std::size_t start = 0; start < lines.size(); ++index) {
    const std::size_t end = std::min(lines.find('\n', start), lines.size());
    const std::string_view line = lines.substr(start, end - start);
    const std::u16string wide = Utf16FromUtf8(line);
    for (std::size_t i = 0; i < wide.size();) {
      const std::size_t units =
          i + 1 < wide.size() && wide[i] >= 0xD800 && wide[i] < 0xDC00 ? 2 : 1;
      char bytes[8];
      BOOL defaulted = FALSE;
      const int made = WideCharToMultiByte(
          page, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(wide.data() + i),
          static_cast<int>(units), bytes, sizeof bytes, nullptr, &defaulted);
      if (made <= 0 || defaulted) {
        char32_t cp = wide[i];
        if (units == 2) cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
        return {{}, UnwritableLine{std::string(line), index, cp, page}};
      }
      paged.Bytes.append(bytes, static_cast<std::size_t>(made));
      i += units;
    }
    paged.Bytes += "\r\n";
    start = end + 1;
  }
  return paged;
}

bool WriteAll(HANDLE out, std::string_view bytes, int& error) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (!WriteFile(out, bytes.data(), chunk, &written, nullptr) || written == 0) {
      error = ErrnoOfOutput(GetLastError());
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

ScriptOutput WriteScriptLines(std::string_view lines) {
  std::fflush(stdout);  // what stdio holds goes first
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // GetFileType cannot tell: NUL is a character device like the console.
  if (out != nullptr && out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode)) {
    const std::u16string text = Utf16FromUtf8(WithCrLf(lines));
    std::size_t done = 0;
    while (done < text.size()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 8192));
      if (!WriteConsoleW(out, text.data() + done, chunk, &written, nullptr) || written == 0) {
        return {ErrnoOfOutput(GetLastError()), {}};
      }
      done += written;
    }
    return {};
  }
  UINT page = GetConsoleOutputCP();
  if (page == 0) page = GetOEMCP();  // no console
  PagedLines paged;
  if (page == 437) {
    paged = Cp437Lines(lines);
  } else if (page == CP_UTF8) {
    paged.Bytes = WithCrLf(lines);
  } else {
    paged = OtherPageLines(lines, page);
  }
  if (paged.Unwritable) return {0, std::move(paged.Unwritable)};
  ScriptOutput result;
  WriteAll(out, paged.Bytes, result.Error);
  return result;
}

}  // namespace zelkora

namespace zelkora {

std::optional<std::string> ReadNamedInput(const std::string& path, std::string& error) {
  if (path == "-") {
    _setmode(_fileno(stdin), _O_BINARY);
    return ReadToEnd(stdin, error);
  }
  const std::u16string wide = Utf16FromUtf8(path);
  return ReadToEnd(_wfopen(reinterpret_cast<const wchar_t*>(wide.c_str()), L"rb"), error);
}

std::string ScriptLinesText(std::string bytes) {
  bool utf8 = true;
  for (std::size_t i = 0, length = 1; i < bytes.size() && utf8; i += length) {
    utf8 = DecodeUtf8(bytes, i, length).has_value();
  }
  if (utf8) return bytes;
  UINT page = GetConsoleOutputCP();
  if (page == 0) page = GetOEMCP();
  const int size =
      MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (size <= 0) return bytes;  // read as it is: its first byte that is not UTF-8 is refused
  std::u16string wide(static_cast<std::size_t>(size), u'\0');
  MultiByteToWideChar(page, 0, bytes.data(), static_cast<int>(bytes.size()),
                      reinterpret_cast<wchar_t*>(wide.data()), size);
  return Utf8FromUtf16(wide);
}

}  // namespace zelkora
