#include "settings/command_tail.h"

#include "settings/answer_rules.h"

namespace zelkora {

std::string MakeCommandTail(std::string_view command_line) {
  const std::size_t start = command_line.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  std::string_view tail = command_line.substr(start);
  tail = tail.substr(0, tail.find_first_of(std::string_view("\r\0", 2)));
  return UpperCase(tail);
}

bool HubModeFor(std::string_view command_tail) {
  return command_tail.size() > 3;
}

std::string HubDirectory(std::string_view command_tail, bool hub_mode) {
  return hub_mode ? WithBackslash(command_tail) : std::string();
}

}  // namespace zelkora
