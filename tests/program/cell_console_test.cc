// The console's paths for a console of cells that reports keys (the Windows console),
// driven in process: paints instead of bytes, key records instead of bytes.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "cells/console_paint.h"
#include "cells/key_records.h"
#include "console/cell_display.h"
#include "console/console.h"
#include "console/key_source.h"
#include "console/program_end.h"
#include "console/terminal_takeover.h"
#include "program/run_setup.h"
#include "support/memory_file_system.h"
#include "support/run_fixture.h"
#include "support/script_terminal.h"

namespace zelkora {
namespace {

// Key records typed ahead, then in batches typed later; every paint kept in a window of
// cells. Text written (bells, plain text) is kept by ScriptTerminal.
class CellTerminal : public ScriptTerminal {
 public:
  // The base class gets an empty byte script because keys reach the console through ReadKeys.
  CellTerminal() : ScriptTerminal("", true) {}

  // Each character as the record a console gives for it.
  CellTerminal& TypeAhead(std::string_view text) {
    for (char c : text) ready_.push_back(Record(c));
    return *this;
  }
  CellTerminal& TypeAhead(std::vector<KeyRecord> records) {
    ready_.insert(ready_.end(), records.begin(), records.end());
    return *this;
  }
  CellTerminal& TypeLater(std::vector<KeyRecord> records) {
    later_.push_back(std::move(records));
    return *this;
  }
  static KeyRecord Record(char c) {
    // A key-down with one repeat, no virtual key code and no modifier state. The inner cast
    // matters where char is signed: byte 0xFB would otherwise widen to 0xFFFB instead of 0x00FB.
    return {true, 1, 0, static_cast<char16_t>(static_cast<unsigned char>(c)), 0};
  }

  std::unique_ptr<Display> MakeDisplay() override { return std::make_unique<Window>(*this); }
  std::unique_ptr<KeySource> MakeKeySource() override { return std::make_unique<Records>(*this); }

  // Copies each rectangle into the row-major window. Rows and columns of a write count from 0,
  // unlike the 1-based ones of At and Shows. On an 80-column screen, a write 3 columns wide at row
  // 1, column 2 puts Cells[3], the start of its second row, at index (1 + 1) * 80 + 2 = 162.
  void Paint(const ConsolePaint& paint) {
    ++paints_;
    for (const ConsoleWrite& write : paint.Writes) {
      for (int r = 0; r < write.Rows; ++r) {
        for (int c = 0; c < write.Columns; ++c) {
          window_[(write.Row + r) * ScreenColumns + write.Column + c] =
              write.Cells[r * write.Columns + c];
        }
      }
    }
    // A paint without these values leaves the earlier ones in force.
    if (paint.TextAttribute) attribute_ = *paint.TextAttribute;
    if (paint.Looks) looks_ = *paint.Looks;
  }

  ReadResult ReadKeys(std::vector<KeyPress>& keys, int timeout_ms) {
    if (ready_.empty() && timeout_ms < 0 && !later_.empty()) {
      ready_.assign(later_.front().begin(), later_.front().end());
      later_.pop_front();
    }
    if (!ready_.empty()) {
      for (const KeyRecord& record : ready_) AppendKeysOfRecord(record, keys);
      ready_.clear();
      return ReadResult::Input;
    }
    return later_.empty() ? ReadResult::Ended : ReadResult::Idle;
  }

  // Compares the whole window, not just the last paint, so a stale cell anywhere makes it false.
  bool Shows(const TextScreen& screen) const {
    for (int row = 1; row <= ScreenRows; ++row) {
      for (int column = 1; column <= ScreenColumns; ++column) {
        if (!(window_[TextScreen::Index(row, column)] == ConsoleCellOf(screen.At(row, column))))
          return false;
      }
    }
    return true;
  }
  const ConsoleCell& At(int row, int column) const {
    return window_[TextScreen::Index(row, column)];
  }
  int Paints() const { return paints_; }
  std::size_t BatchesLeft() const { return later_.size(); }
  std::uint16_t Attribute() const { return attribute_; }
  bool CursorVisible() const { return looks_.Visible; }

 private:
  class Window final : public CellDisplay {
   public:
    explicit Window(CellTerminal& terminal) : terminal_(terminal) {}

   protected:
    void Paint(const ConsolePaint& paint) override { terminal_.Paint(paint); }
    void WriteText(std::string_view text) override { terminal_.Write(text); }

   private:
    CellTerminal& terminal_;
  };
  class Records final : public KeySource {
   public:
    explicit Records(CellTerminal& terminal) : terminal_(terminal) {}
    ReadResult Read(std::vector<KeyPress>& keys, int timeout_ms) override {
      return terminal_.ReadKeys(keys, timeout_ms);
    }
    void Discard() override { terminal_.DiscardInput(); }

   private:
    CellTerminal& terminal_;
  };

  std::deque<KeyRecord> ready_;
  std::deque<std::vector<KeyRecord>> later_;
  std::array<ConsoleCell, ScreenRows * ScreenColumns> window_{};
  int paints_ = 0;
  std::uint16_t attribute_ = 0x07;
  ConsoleCursorLooks looks_;
};

TEST(CellConsole, DrawsCellsAndSendsOnlyBellsAsBytes) {
  CellTerminal term;
  Console con(term);
  con.Screen.SetColours(14, 1);
  con.Screen.ClearScreen();
  con.Screen.Print("\xFB ok");
  con.Screen.Beep();
  con.Flush();
  EXPECT_TRUE(term.Shows(con.Screen));
  EXPECT_EQ(term.At(1, 1).Glyph, u'\u221A');
  // Background 1 in the high four bits and foreground 14 in the low four: 1 * 16 + 14 = 0x1E.
  EXPECT_EQ(term.Attribute(), 0x1E) << "the console's colours are those in force";
  EXPECT_EQ(term.Output(), "\a");

  // Taken before the resize, so that the check below counts the notice as exactly one paint.
  const int paints = term.Paints();
  term.SetSize({20, 60});
  term.RepaintNow();
  con.Flush();
  EXPECT_EQ(term.Paints(), paints + 1);
  EXPECT_EQ(term.At(1, 1).Glyph, u'P') << "the notice, in cells";
  EXPECT_EQ(term.At(1, 1).Attribute, 0x07);
  EXPECT_EQ(term.Output(), "\a") << "and no sequences";

  term.SetSize({25, 80});
  term.RepaintNow();
  con.Flush();
  EXPECT_TRUE(term.Shows(con.Screen)) << "the screen again, whole";
}

TEST(CellConsole, ReportedKeysComeInOrderWithABreakFirst) {
  CellTerminal term;
  term.TypeAhead("a");
  // The key-up must yield nothing, and the repeat count of 2 must yield two separate Left keys.
  term.TypeLater({{false, 1, 'B', u'b', 0}, {true, 2, 0x25, 0, 0}});  // a key-up, Left twice
  // Raised after "a" is already waiting, yet the first ReadKey has to return the break.
  term.BreakNow();
  Console con(term);
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Break, 0}));
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Char, 'a'}));
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Left, 0}));
  EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Left, 0}));
  EXPECT_EQ(con.ReadKey(), std::nullopt);
}

// Shift, Ctrl or Alt on its own ends a wait for any key once the wait has begun, and is no
// key to anything else: it neither beeps nor stays in the keyboard.
TEST(CellConsole, AModifierOnItsOwnEndsAKeyWaitOnly) {
  const KeyRecord shift{true, 1, 0x10, 0, ShiftPressed};
  const KeyRecord ctrl{true, 3, 0x11, 0, LeftCtrlPressed};
  {
    CellTerminal term;
    // Separate batches make the wait measurable: the first blocking read delivers only the Shift,
    // so a batch left over proves that the wait did not go on to "a".
    term.TypeLater({shift}).TypeLater({CellTerminal::Record('a')});
    Console con(term);
    con.WaitForKey();
    EXPECT_EQ(term.BatchesLeft(), 1u) << "the Shift pressed during the wait ended it";
    EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Char, 'a'})) << "and was not left as a key";
    EXPECT_EQ(term.Output(), "");
  }
  {
    CellTerminal term;
    // Here the Ctrl is ready before the wait, so it must be passed over and a blocking read must
    // fetch "b". That key ends the wait but stays in the keyboard for the ReadKey below.
    term.TypeAhead({ctrl}).TypeLater({CellTerminal::Record('b')});
    Console con(term);
    con.WaitForKey();
    EXPECT_EQ(term.BatchesLeft(), 0u) << "a Ctrl pressed before the wait does not end it";
    EXPECT_EQ(con.ReadKey(), (KeyPress{Key::Char, 'b'}));
    EXPECT_EQ(term.Output(), "") << "no beep for the modifier";
  }
}

// The typical first run through key records and cell paints writes what a terminal's run
// writes, and ends with the console showing the model and the console restored.
TEST(CellConsole, TypicalRunWritesTheSameFile) {
  CellTerminal term;
  std::string_view keys = TypicalRunKeys;
  term.TypeAhead(keys.substr(0, keys.size() - 1));
  term.TypeLater({CellTerminal::Record(' ')});  // the completion screen's key
  TerminalTakeover takeover(term);
  Console con(term);
  MemoryFileSystem files;
  int status = -1;
  try {
    RunSetup("", con, files, files.ProcessSeam());
  } catch (const ProgramExit& exit) {
    takeover.End();
    status = exit.Status;
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(files.File(), IniBytes(TypicalRunLines()));
  EXPECT_TRUE(term.Shows(con.Screen));
  EXPECT_EQ(term.Attribute(), 0x07);
  EXPECT_EQ(term.Restores(), 1);
  EXPECT_EQ(term.Output().find('\x1b'), std::string::npos) << "no byte sequence went out";
}

}  // namespace
}  // namespace zelkora
