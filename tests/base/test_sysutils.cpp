#include <gtest/gtest.h>

#include "base/SysUtils.h"

TEST(StrToInt, AcceptsDecimalAndHexadecimalForms) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {"0", true, 0},           {"  42", true, 42},
      {"-7", true, -7},         {"+7", true, 7},
      {"$2", true, 2},          {"0x2", true, 2},
      {"0X1f", true, 31},       {"-$10", true, -16},
      {"257", true, 257},       {"", false, 0},
      {"word", false, 0},       {"12a", false, 0},
      {"0x", false, 0},         {"$", false, 0},
      {"2 ", false, 0},         {"2147483647", true, 2147483647},
      {"2147483648", false, 0}, {"-2147483648", true, -2147483647 - 1},
      {"0xFFFFFFFF", true, -1},
  };
  for (const Case& c : cases) {
    int v = 12345;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
  }
  EXPECT_THROW(StrToInt("abc"), EConvertError);
}

TEST(Text, Utf8RoundTripAndUpperCase) {
  std::string s = "Übersicht ß €";
  EXPECT_EQ(U32ToUtf8(Utf8ToU32(s)), s);
  EXPECT_EQ(Utf8Length(s), 13u);
  EXPECT_EQ(UpperChar(U'ä'), U'Ä');
  EXPECT_EQ(UpperChar(U'a'), U'A');
  EXPECT_EQ(UpperChar(U'1'), U'1');
  EXPECT_EQ(Format("%.3d", 91), "091");
}
