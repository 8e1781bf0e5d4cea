#include "cells/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/command_tail.h"

namespace zelkora {
namespace {

// What --show prints, --set reads back as the command line's text: every code but 0 (which
// no value holds), in UTF-8 and in code page 437 mode.
TEST(ShownText, ReadsBackAsCommandLineTextInUtf8AndCp437) {
  std::string codes;
  for (int code = 1; code < 256; ++code) codes += static_cast<char>(code);
  for (Charset charset : {Charset::Utf8, Charset::Cp437}) {
    const CommandLineCodes read = CodesOfCommandLine(ShownText(codes, charset), charset);
    EXPECT_EQ(read.Codes, codes);
    EXPECT_FALSE(read.NotUtf8);
    EXPECT_FALSE(read.NoCode);
  }
  EXPECT_EQ(ShownText("a\xfb\x82\x01", Charset::Utf8), "a\xe2\x88\x9a\xc3\xa9\xe2\x98\xba");
  EXPECT_EQ(ShownText("a\xfb\x82\x01", Charset::Cp437), "a\xfb\x82\x01");
  EXPECT_EQ(ShownText("a\xfb\x82\x01", Charset::Ascii), "a*??");
}

}  // namespace
}  // namespace zelkora
