// The Windows console. The only user of the console API: cells go out as cells with PC
// attributes, keys come in as key records, and Ctrl-Break (or a Ctrl-C event from outside)
// reaches a handler on another thread that only sets a flag and signals the wait's event.
// Redirected input is read as bytes and redirected output gets the renderer's bytes, as
// on POSIX.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cells/console_paint.h"
#include "cells/cp437.h"
#include "cells/cursor_bytes.h"
#include "cells/key_records.h"
#include "cells/mode_bytes.h"
#include "cells/text_screen.h"
#include "cells/utf16.h"
#include "console/byte_display.h"
#include "console/byte_keys.h"
#include "console/byte_stream.h"
#include "console/cell_display.h"
#include "console/key_source.h"
#include "console/line_stream.h"
#include "console/terminal.h"
#include "platform/backends.h"
#include "platform/windows_save_wait.h"

namespace zelkora {

namespace {

// How often a long key wait looks at the window: moving or resizing it raises no event
// unless the buffer changes too.
constexpr DWORD WindowCheckMs = 250;
// How often a wait on a pipe looks for bytes: a pipe handle cannot be waited on.
constexpr DWORD PipePollMs = 5;
constexpr DWORD ReadChunk = 4096;
constexpr int InputRecordChunk = 64;

// How long a close, logoff or shutdown event waits for a save to end: Windows ends the
// process itself 5 s after such an event.
constexpr unsigned long SaveWaitMs = 4500;

// Set by the control handler, which runs on a thread of its own.
volatile LONG break_flag = 0;
HANDLE wake_event = nullptr;
// The console input of a run in plain lines, once it is cooked.
HANDLE volatile lines_input = nullptr;

BOOL WINAPI OnControl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) {
    // Close, logoff, shutdown: the default end, once a running save has ended.
    WaitForSaveEnd(SaveWaitMs);
    return FALSE;
  }
  InterlockedExchange(&break_flag, 1);
  if (wake_event != nullptr) SetEvent(wake_event);
  // A cooked read may go on waiting for its Enter after the break (Wine's does): an Enter
  // ends it, and the break, taken first, drops the line and the input left.
  if (lines_input != nullptr) {
    INPUT_RECORD enter[2] = {};
    for (int i = 0; i < 2; ++i) {
      enter[i].EventType = KEY_EVENT;
      enter[i].Event.KeyEvent.bKeyDown = i == 0;
      enter[i].Event.KeyEvent.wRepeatCount = 1;
      enter[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
      enter[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
    }
    DWORD written = 0;
    WriteConsoleInputW(lines_input, enter, 2, &written);
  }
  return TRUE;
}

ULONGLONG Now() {
  return GetTickCount64();
}

// Milliseconds left until deadline (timeout_ms -1: no limit), at most `slice`.
DWORD WaitSlice(int timeout_ms, ULONGLONG deadline, DWORD slice) {
  if (timeout_ms < 0) return slice;
  ULONGLONG now = Now();
  if (now >= deadline) return 0;
  return static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, slice));
}

// The errno value a failed write of redirected output stands for, as the POSIX build has it.
int ErrnoOfWrite(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    default:
      return EIO;
  }
}

// A wake-up that came before the wait began ends it too: the event stays set until taken.
bool TakeWake() {
  if (WaitForSingleObject(wake_event, 0) != WAIT_OBJECT_0) return false;
  ResetEvent(wake_event);
  return true;
}

// The device, and the byte stream of a redirected input or output.
class WindowsTerminal final : public Terminal, public ByteStream {
 public:
  WindowsTerminal() {
    in_ = GetStdHandle(STD_INPUT_HANDLE);
    out_ = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetFileType cannot tell: NUL is a character device like the console.
    input_console_ = in_ != nullptr && in_ != INVALID_HANDLE_VALUE && GetConsoleMode(in_, &mode);
    output_console_ =
        out_ != nullptr && out_ != INVALID_HANDLE_VALUE && GetConsoleMode(out_, &mode);
    if (output_console_) ReadWindow(window_);
    // Only a redirected output sees glyphs as bytes: UTF-8, whatever the environment says.
    kind_.Glyphs = Charset::Utf8;
    kind_.OutputIsTerminal = output_console_;
  }

  void Start() override {
    if (started_) return;
    started_ = true;
    if (wake_event == nullptr) wake_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Ctrl-C is a key while processed input is off; the handler takes Ctrl-Break, and the
    // Ctrl-C event that arrives when another program sends it.
    SetConsoleCtrlHandler(OnControl, TRUE);
    if (input_console_ && GetConsoleMode(in_, &saved_input_mode_)) {
      input_mode_saved_ = true;
      if (lines_) {
        // The cooked console: its own line editing and echo, Ctrl-C to the handler.
        SetConsoleMode(in_, saved_input_mode_ | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                ENABLE_PROCESSED_INPUT);
        lines_input = in_;
      } else {
        // No processed, line or echo input; window events on; quick edit off.
        SetConsoleMode(in_, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
      }
    }
    if (output_console_) {
      output_mode_saved_ = GetConsoleMode(out_, &saved_output_mode_);
      cursor_saved_ = GetConsoleCursorInfo(out_, &saved_cursor_);
      ReadWindow(window_);
    }
  }

  // The colours in force stay as the console's text attribute, as on a PC.
  void Restore() override {
    if (!started_) return;
    started_ = false;
    lines_input = nullptr;
    if (input_mode_saved_) SetConsoleMode(in_, saved_input_mode_);
    if (output_console_) {
      if (cursor_saved_) SetConsoleCursorInfo(out_, &saved_cursor_);
      if (output_mode_saved_) SetConsoleMode(out_, saved_output_mode_);
    } else if (wrote_sequences_) {
      // A redirected screen ends as the POSIX build's does, so that the two byte streams
      // are the same: the cursor's normal shape, the cursor shown, autowrap on.
      std::string end(shape_.Changed ? CursorNormalBytes(kind_.Abilities) : std::string_view());
      end.append(ModeUndoBytes.data(), ModeUndoBytes.size());
      Write(end);
    }
  }

  void Write(std::string_view bytes) override {
    if (bytes.empty()) return;
    if (!output_console_) {
      if (bytes.find(SequenceByte) != std::string_view::npos) wrote_sequences_ = true;
      while (!bytes.empty()) {
        DWORD written = 0;
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
        if (!WriteFile(out_, bytes.data(), chunk, &written, nullptr) || written == 0) {
          if (write_error_ == 0) write_error_ = ErrnoOfWrite(GetLastError());
          return;
        }
        bytes.remove_prefix(written);
      }
      return;
    }
    // Plain text at the console's cursor: line ends and the bell act, every other code shows
    // its glyph.
    std::wstring text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
      if (byte == '\r' || byte == '\n' || byte == '\a') {
        text += static_cast<wchar_t>(byte);
      } else {
        text += static_cast<wchar_t>(GlyphCodePoint(static_cast<std::uint8_t>(byte)));
      }
    }
    DWORD written = 0;
    WriteConsoleW(out_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

  void WriteErrorLine(std::string_view line) override {
    const std::string text = std::string(line) + "\r\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
  }
  int WriteError() const override { return write_error_; }

  ReadResult Read(std::string& out, int timeout_ms) override {
    return ReadSome(out, timeout_ms, ReadChunk);
  }

  ReadResult ReadSome(std::string& out, int timeout_ms, std::size_t most) override {
    const DWORD at_most = static_cast<DWORD>(std::min<std::size_t>(most, ReadChunk));
    if (at_end_) return ReadResult::Ended;
    const ULONGLONG deadline = timeout_ms < 0 ? 0 : Now() + static_cast<ULONGLONG>(timeout_ms);
    for (;;) {
      if (TakeWake()) return ReadResult::Idle;
      DWORD available = 0;
      if (!PeekNamedPipe(in_, nullptr, 0, nullptr, &available, nullptr)) {
        if (GetLastError() == ERROR_BROKEN_PIPE) return End();
        return ReadBytes(out, at_most);  // a file: reading never waits
      }
      if (available > 0) return ReadBytes(out, std::min(available, at_most));
      DWORD slice = WaitSlice(timeout_ms, deadline, PipePollMs);
      if (slice == 0) return ReadResult::Idle;
      if (WaitForSingleObject(wake_event, slice) == WAIT_OBJECT_0) {
        ResetEvent(wake_event);
        return ReadResult::Idle;
      }
      if (output_console_ && CheckWindow()) return ReadResult::Idle;
    }
  }

  // The keys of the console's key records (WindowsKeys), with Read's waiting and results.
  ReadResult ReadKeys(std::vector<KeyPress>& keys, int timeout_ms) {
    if (at_end_) return ReadResult::Ended;
    if (output_console_ && CheckWindow()) return ReadResult::Idle;
    const ULONGLONG deadline = timeout_ms < 0 ? 0 : Now() + static_cast<ULONGLONG>(timeout_ms);
    for (;;) {
      HANDLE handles[2] = {in_, wake_event};
      DWORD slice = WaitSlice(timeout_ms, deadline, WindowCheckMs);
      DWORD woke = WaitForMultipleObjects(2, handles, FALSE, slice);
      if (woke == WAIT_OBJECT_0 + 1) {
        ResetEvent(wake_event);
        return ReadResult::Idle;
      }
      if (woke == WAIT_OBJECT_0) {
        bool resized = false;
        if (!TakeRecords(keys, resized)) return End();
        if (resized || (output_console_ && CheckWindow())) repaint_ = true;
        if (!keys.empty()) return ReadResult::Input;
        if (repaint_) return ReadResult::Idle;
      } else if (woke == WAIT_TIMEOUT) {
        if (output_console_ && CheckWindow()) return ReadResult::Idle;
      } else {
        return End();
      }
      if (timeout_ms >= 0 && Now() >= deadline) return ReadResult::Idle;
    }
  }

  void DiscardInput() override {
    if (input_console_) FlushConsoleInputBuffer(in_);
  }

  bool InputIsTerminal() const override { return input_console_; }
  bool OutputIsTerminal() const override { return output_console_; }

  // The visible window, not the buffer (often thousands of rows tall), as last checked.
  TerminalSize Size() override {
    if (!output_console_) return TerminalSize{};
    return {window_.Bottom - window_.Top + 1, window_.Right - window_.Left + 1};
  }

  Charset CharsetInUse() const override { return kind_.Glyphs; }

  bool TakeBreak() override { return InterlockedExchange(&break_flag, 0) != 0; }

  bool TakeRepaint() override {
    bool repaint = repaint_;
    repaint_ = false;
    return repaint;
  }

  void Pause(int milliseconds) override { Sleep(static_cast<DWORD>(milliseconds)); }

  std::unique_ptr<Display> MakeDisplay() override;
  std::unique_ptr<KeySource> MakeKeySource() override;
  std::unique_ptr<LineStream> UseLines() override;

  // The plain lines on the console: UTF-8 glyphs (CharsetInUse), line ends and the bell.
  // The console moves to the next row as soon as a row is full, so the line end of a text
  // that filled its row exactly is already done: sent again, it would leave an empty row.
  void WriteLines(std::string_view bytes) {
    const int width = window_.Right - window_.Left + 1;
    std::string out;
    for (char byte : bytes) {
      if (byte == '\n') {
        const bool wrapped = lines_column_ > 0 && lines_column_ % width == 0;
        lines_column_ = 0;
        if (wrapped) continue;
      } else if (byte == '\r') {
        lines_column_ = 0;
      } else if (byte != '\a' && (static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
        ++lines_column_;  // a character begins here
      }
      out += byte;
    }
    const std::u16string text = Utf16FromUtf8(out);
    DWORD written = 0;
    WriteConsoleW(out_, reinterpret_cast<const wchar_t*>(text.data()),
                  static_cast<DWORD>(text.size()), &written, nullptr);
  }

  // A line of the cooked console, as UTF-8, once Enter ended it. Ctrl-Z at the start of a
  // line is the end of input; a Ctrl-C cuts the read short, and the handler has the break.
  ReadResult ReadConsoleLine(std::string& out) {
    if (at_end_) return ReadResult::Ended;
    if (TakeWake()) return ReadResult::Idle;
    HANDLE handles[2] = {in_, wake_event};
    const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (woke == WAIT_OBJECT_0 + 1) {
      ResetEvent(wake_event);
      return ReadResult::Idle;
    }
    if (woke != WAIT_OBJECT_0) return End();
    char16_t buffer[ReadChunk];
    DWORD got = 0;
    if (!ReadConsoleW(in_, buffer, ReadChunk, &got, nullptr)) {
      return GetLastError() == ERROR_OPERATION_ABORTED ? ReadResult::Idle : End();
    }
    if (got == 0) return ReadResult::Idle;
    if (buffer[0] == u'\x1A') return End();
    out += Utf8FromUtf16(std::u16string_view(buffer, got));
    lines_column_ = 0;  // the console echoed the line and its Enter
    return ReadResult::Input;
  }

  // The cell painter's changes onto the console (WindowsCells).
  void Paint(const ConsolePaint& paint) {
    if (paint.BlankOutside) BlankOutsideScreen(*paint.BlankOutside);
    std::vector<CHAR_INFO> buffer;
    for (const ConsoleWrite& write : paint.Writes) {
      buffer.resize(write.Cells.size());
      for (std::size_t i = 0; i < write.Cells.size(); ++i) {
        buffer[i].Char.UnicodeChar = static_cast<WCHAR>(write.Cells[i].Glyph);
        buffer[i].Attributes = write.Cells[i].Attribute;
      }
      SMALL_RECT area{static_cast<SHORT>(window_.Left + write.Column),
                      static_cast<SHORT>(window_.Top + write.Row),
                      static_cast<SHORT>(window_.Left + write.Column + write.Columns - 1),
                      static_cast<SHORT>(window_.Top + write.Row + write.Rows - 1)};
      WriteConsoleOutputW(out_, buffer.data(),
                          COORD{static_cast<SHORT>(write.Columns), static_cast<SHORT>(write.Rows)},
                          COORD{0, 0}, &area);
    }
    if (paint.Looks) {
      CONSOLE_CURSOR_INFO info{static_cast<DWORD>(paint.Looks->Size), paint.Looks->Visible};
      SetConsoleCursorInfo(out_, &info);
    }
    if (paint.Place) {
      SetConsoleCursorPosition(out_, COORD{static_cast<SHORT>(window_.Left + paint.Place->Column),
                                           static_cast<SHORT>(window_.Top + paint.Place->Row)});
    }
    if (paint.TextAttribute) SetConsoleTextAttribute(out_, *paint.TextAttribute);
  }

 private:
  bool ReadWindow(SMALL_RECT& window) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_, &info)) return false;
    window = info.srWindow;
    return true;
  }

  // The window's cells right of column 80 and below row 25, so that nothing the shell
  // showed there stays beside the screen.
  void BlankOutsideScreen(std::uint16_t attribute) {
    const int width = window_.Right - window_.Left + 1;
    for (SHORT row = window_.Top; row <= window_.Bottom; ++row) {
      const int from = row - window_.Top < ScreenRows ? ScreenColumns : 0;
      if (from >= width) continue;
      const COORD at{static_cast<SHORT>(window_.Left + from), row};
      const DWORD count = static_cast<DWORD>(width - from);
      DWORD done = 0;
      FillConsoleOutputCharacterW(out_, L' ', count, at, &done);
      FillConsoleOutputAttribute(out_, attribute, count, at, &done);
    }
  }

  // Whether the window moved or changed its size since the last check; a change asks for
  // a repaint at the new place.
  bool CheckWindow() {
    SMALL_RECT now;
    if (!ReadWindow(now)) return false;
    if (now.Left == window_.Left && now.Top == window_.Top && now.Right == window_.Right &&
        now.Bottom == window_.Bottom)
      return false;
    window_ = now;
    repaint_ = true;
    return true;
  }

  // The records waiting now, as keys; false when the console cannot be read.
  bool TakeRecords(std::vector<KeyPress>& keys, bool& resized) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(in_, &waiting)) return false;
    while (waiting > 0) {
      INPUT_RECORD records[InputRecordChunk];
      DWORD got = 0;
      DWORD ask = std::min<DWORD>(waiting, InputRecordChunk);
      if (!ReadConsoleInputW(in_, records, ask, &got)) return false;
      for (DWORD i = 0; i < got; ++i) {
        if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) resized = true;
        if (records[i].EventType != KEY_EVENT) continue;  // mouse, focus, menu
        const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        AppendKeysOfRecord({key.bKeyDown != FALSE, key.wRepeatCount, key.wVirtualKeyCode,
                            static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState},
                           keys);
      }
      waiting = got < ask ? 0 : waiting - got;
    }
    return true;
  }

  ReadResult ReadBytes(std::string& out, DWORD size) {
    char buffer[ReadChunk];
    DWORD got = 0;
    if (!ReadFile(in_, buffer, std::min(size, ReadChunk), &got, nullptr) || got == 0) return End();
    out.append(buffer, got);
    return ReadResult::Input;
  }

  ReadResult End() {
    at_end_ = true;
    return ReadResult::Ended;
  }

  HANDLE in_ = nullptr;
  HANDLE out_ = nullptr;
  bool input_console_ = false;
  bool output_console_ = false;
  bool started_ = false;
  bool lines_ = false;    // plain lines: the cooked console
  int lines_column_ = 0;  // characters the plain lines wrote since their last line end
  bool at_end_ = false;
  int write_error_ = 0;
  bool wrote_sequences_ = false;  // to redirected output
  bool repaint_ = false;
  SMALL_RECT window_{0, 0, 79, 24};
  bool input_mode_saved_ = false;
  DWORD saved_input_mode_ = 0;
  bool output_mode_saved_ = false;
  DWORD saved_output_mode_ = 0;
  bool cursor_saved_ = false;
  CONSOLE_CURSOR_INFO saved_cursor_{25, TRUE};
  ByteTerminalKind kind_;
  // Nothing is asked: a redirected screen has no answers to give.
  struct ShapeExchange final : CursorShapeExchange {
    void ShapeChanged() override { Changed = true; }
    bool Changed = false;  // the end gives the normal shape back
  } shape_;
};

// A console of cells shows the model as cells; plain text still goes to it as text (bells,
// a report before the screen started).
class WindowsCells final : public CellDisplay {
 public:
  explicit WindowsCells(WindowsTerminal& terminal) : console_(terminal) {}

 protected:
  void Paint(const ConsolePaint& paint) override { console_.Paint(paint); }
  void WriteText(std::string_view text) override { console_.Write(text); }

 private:
  WindowsTerminal& console_;
};

// A console's key records give keys at once: nothing is left pending.
class WindowsKeys final : public KeySource {
 public:
  explicit WindowsKeys(WindowsTerminal& terminal) : console_(terminal) {}
  ReadResult Read(std::vector<KeyPress>& keys, int timeout_ms) override {
    return console_.ReadKeys(keys, timeout_ms);
  }
  void Discard() override { console_.DiscardInput(); }

 private:
  WindowsTerminal& console_;
};

std::unique_ptr<Display> WindowsTerminal::MakeDisplay() {
  if (!output_console_) return std::make_unique<ByteDisplay>(*this, kind_, shape_);
  return std::make_unique<WindowsCells>(*this);
}

std::unique_ptr<KeySource> WindowsTerminal::MakeKeySource() {
  if (!input_console_) return std::make_unique<ByteKeys>(*this, kind_, shape_);
  return std::make_unique<WindowsKeys>(*this);
}

// The plain lines: the console's own text and cooked lines, or the redirected bytes.
class WindowsLines final : public LineStream {
 public:
  WindowsLines(WindowsTerminal& terminal, bool console_in, bool console_out)
      : terminal_(terminal), console_in_(console_in), console_out_(console_out) {}

  void Write(std::string_view text) override {
    if (console_out_) {
      terminal_.WriteLines(text);
    } else {
      terminal_.Write(text);
    }
  }
  ReadResult Read(std::string& out, int timeout_ms) override {
    return console_in_ ? terminal_.ReadConsoleLine(out) : terminal_.Read(out, timeout_ms);
  }
  void DiscardInput() override { terminal_.DiscardInput(); }

 private:
  WindowsTerminal& terminal_;
  bool console_in_;
  bool console_out_;
};

std::unique_ptr<LineStream> WindowsTerminal::UseLines() {
  lines_ = true;
  return std::make_unique<WindowsLines>(*this, input_console_, output_console_);
}

}  // namespace

std::unique_ptr<Terminal> MakeTerminal() {
  return std::make_unique<WindowsTerminal>();
}

}  // namespace zelkora
