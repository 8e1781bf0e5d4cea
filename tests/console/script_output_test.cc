#include "console/script_output.h"

#include <gtest/gtest.h>

#include <string>

#include "cells/shown_text.h"

namespace zelkora {
namespace {

// Every glyph a value can show comes back as its own code: the file's bytes.
TEST(ScriptOutput, Cp437LinesAreTheCodesShown) {
  std::string codes;
  for (int code = 1; code < 256; ++code) {
    if (code != '\n') codes += static_cast<char>(code);
  }
  const PagedLines paged =
      Cp437Lines("door.1=" + ShownText(codes, Charset::Utf8) + "\nhub-directory=C:\\H\xC3\xA9\\\n");
  ASSERT_FALSE(paged.Unwritable);
  EXPECT_EQ(paged.Bytes, "door.1=" + codes + "\r\nhub-directory=C:\\H\x82\\\r\n");
}

TEST(ScriptOutput, ACharacterWithoutACodeStopsTheLines) {
  const PagedLines paged = Cp437Lines("role=NODE\ninbound=C:\\\xE2\x82\xAC\\\noutbound=X\\\n");
  EXPECT_EQ(paged.Bytes, "");
  ASSERT_TRUE(paged.Unwritable);
  EXPECT_EQ(paged.Unwritable->Line, "inbound=C:\\\xE2\x82\xAC\\");
  EXPECT_EQ(paged.Unwritable->Index, 1u);
  EXPECT_EQ(UnwritableMessage(*paged.Unwritable, "--show"),
            "zelkora: --show: inbound holds U+20AC, which the console's code page 437 does not "
            "have; after chcp 437 every setting can be shown");
  // --get's lines are values alone: the setting is named for it.
  const PagedLines value = Cp437Lines("NODE\nC:\\\xE2\x82\xAC\\\n");
  ASSERT_TRUE(value.Unwritable);
  EXPECT_EQ(UnwritableMessage(*value.Unwritable, "--get", "inbound"),
            "zelkora: --get: inbound holds U+20AC, which the console's code page 437 does not "
            "have; after chcp 437 every setting can be shown");
}

}  // namespace
}  // namespace zelkora
