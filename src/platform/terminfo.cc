// term.h defines a macro for every capability name (columns, lines, bell...): it stays in
// this file.
#include "platform/terminfo.h"

#include <curses.h>
#include <term.h>

#include <cstring>
#include <string_view>

#include "cells/mode_bytes.h"

namespace zelkora {

TerminalAbilities TerminfoAbilities(const char* term) {
  TerminalAbilities abilities;
  if (term == nullptr || *term == '\0') return abilities;
  abilities.LinuxConsole = std::strncmp(term, "linux", 5) == 0;
  // The form with an error return: the other prints a message and exits.
  int error = 0;
  if (setupterm(term, -1, &error) != OK) return abilities;
  auto present = [](const char* name) {
    const char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<const char*>(-1);
  };
  abilities.BackColourErase = tigetflag("bce") > 0;
  abilities.EraseCharacters = present("ech");
  abilities.CursorStyle = present("Ss");
  abilities.CursorAddressing = present("cup");
  // Only in the forms the program sends and reads: an entry's other forms go unused.
  auto is = [&](const char* name, std::string_view bytes) {
    return present(name) && bytes == tigetstr(name);
  };
  abilities.BracketedPaste = is("BE", PasteMarksOnBytes) && is("BD", PasteMarksOffBytes) &&
                             is("PS", PasteStartBytes) && is("PE", PasteEndBytes);
  abilities.Described = true;
  // -1 for an entry without colours (vt100), -2 for none given at all.
  abilities.Monochrome = tigetnum("colors") < 8;
  del_curterm(cur_term);
  return abilities;
}

}  // namespace zelkora
