// Bad settings files, each in a whole game played to its end in the
// headless window: the game never sticks, a new score is never lost and
// nothing of the file that should stay is lost.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/fault/FaultSupport.h"
#include "tests/support/QuorlFixture.h"

namespace quorlx_test {
namespace {

using namespace Unit1;
using namespace std::string_literals;

// Another player's options: in every file, and still there after the game.
const char* const kBert = "[bert]\nlaut=0\nfarbe=blau\n";

std::string Ranks(int from, int to, int first) {
  std::string s;
  for (int i = from; i <= to; ++i)
    s += "b" + std::to_string(i) + "=" + Format("%.3d", first - i) + " P" + std::to_string(i) + "\n";
  return s;
}

std::string Utf16Le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// The lines of a text that a save of the best list does not rewrite: all
// but the ranks and "User".
std::vector<std::string> KeptLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::string t = line.substr(0, line.find('='));
    while (!t.empty() && (t.back() == ' ' || t.back() == '\r')) t.pop_back();
    bool rank =
        t.size() >= 2 && (t[0] == 'b' || t[0] == 'B') && t.find_first_not_of("0123456789", 1) == std::string::npos;
    if (rank || t == "User" || t == "user") continue;
    out.push_back(line);
  }
  return out;
}

bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  std::size_t at = 0;
  for (const std::string& l : whole)
    if (at < part.size() && l == part[at]) ++at;
  return at == part.size();
}

using BadFiles = quorlx_fault::GameTest;

TEST_F(BadFiles, EachInAGamePlayedToItsEnd) {
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
  std::string big = "[Beste]\n" + Ranks(1, 3, 80) + kBert + "[Fill]\n";
  for (int i = 0; big.size() < 50u * 1024 * 1024; ++i)
    big += "k" + std::to_string(i) + "=" + std::string(50000, 'x') + "\n";
  struct Case {
    const char* what;
    std::string file;
    bool win;              // 91 points; else 1 point
    bool keepsBytes;       // every line kept byte for byte (not a re-encoded file)
    bool bert = true;      // holds the other player's options
    bool damaged = false;  // too large or a line too long: read as empty, never written
  };
  const Case cases[] = {
      {"empty", "", false, true, false},
      {"4 KB of binary garbage", garbage + "\n" + kBert, false, true},
      {"50 MB", big, false, true, true, true},
      {"a 64 KB line", "[Beste]\nb1=" + std::string(1 << 16, 'A') + "\n" + kBert, true, true, true, true},
      {"no final newline", std::string("[Beste]\n") + Ranks(1, 2, 50) + kBert + "[x]\ny=1", false, true},
      {"CRLF", "[Beste]\r\nb1=050 Ann\r\n[bert]\r\nlaut=0\r\nfarbe=blau\r\n", false, true},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF[Beste]\nb1=050 Ann\n" + std::string(kBert), false, true},
      {"duplicated sections and keys",
       "[Beste]\nb1=050 Ann\nb1=040 Dup\n[Beste]\nb1=030 Two\n" + std::string(kBert) + "[bert]\nlaut=1\n", false, true},
      {"rank 999999999999", "[Beste]\nb1=999999999999 Big\nb2=999999999999\n" + std::string(kBert), false, true},
      {"ranks out of order", "[Beste]\n" + Ranks(1, 10, 20).replace(0, 3, "b7") + kBert, true, true},
      {"12 ranks", "[Beste]\n" + Ranks(1, 12, 95) + kBert, true, true},
      {"control characters", "[Beste]\nb1=050 A\x01\x1b[31mn\x7f\nb2=\t040 \x9b\n\0\n"s + kBert, false, true},
      {"a broken rank", "[Beste]\nb1=abc\nb2=\nb3=05x Q\n" + std::string(kBert), false, true},
      {"UTF-16", Utf16Le("[Beste]\r\nb1=050 Ann\r\n[bert]\r\nlaut=0\r\nfarbe=blau\r\n"), false, false},
      {"Windows-1252", "[Beste]\nb1=050 J\xFCrgen\n" + std::string(kBert), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(File(), c.file);
    testing::internal::CaptureStderr();
    Start();
    benutzer = "carla";
    Application->ProcessMessages();
    PlayGame(c.win);
    const int score = c.win ? 91 : 1;
    EXPECT_EQ(punkte, score);
    EXPECT_FALSE(laeuft);
    EXPECT_TRUE(backend_->Messages().empty());
    ASSERT_TRUE(form_->Panel2->Visible()) << "the list did not open";
    ASSERT_TRUE(form_->Edit1->Visible()) << "the score was not placed";
    backend_->Type("zoe").Key(VK_RETURN);
    backend_->RunScript();
    const std::string said = testing::internal::GetCapturedStderr();
    if (c.damaged) {
      // The defaults and an empty list; the save is refused and the file
      // stays as it was; stderr said so once.
      EXPECT_TRUE(laut);
      EXPECT_EQ(form_->b2->Caption(), "000 ***************");
      EXPECT_EQ(backend_->Messages(),
                std::vector<std::string>{"In " + File().string() + " kann nicht geschrieben werden"});
      EXPECT_TRUE(ReadText(File()) == c.file) << "the damaged file was changed";
      EXPECT_NE(said.find(File().string()), std::string::npos) << said;
      EXPECT_EQ(said.find(File().string()), said.rfind(File().string())) << said;
      Stop();
      continue;
    }
    EXPECT_FALSE(form_->Panel2->Visible()) << "the list did not close";
    EXPECT_TRUE(form_->strt->Enabled());

    // The new score is stored; the other player's options are still there.
    const std::string entry = Format("%.3d", score) + " Zoe";
    const std::vector<std::string> rows = quorlx_fault::StoredRows(File().string());
    EXPECT_NE(std::find(rows.begin(), rows.end(), entry), rows.end()) << testing::PrintToString(rows);
    TIniFile ini(File().string());
    if (c.bert) {
      EXPECT_FALSE(ini.ReadBool("bert", "laut", true));
      EXPECT_EQ(ini.ReadString("bert", "farbe", ""), "blau");
    }
    const std::string after = ReadText(File());
    if (c.keepsBytes) {
      EXPECT_TRUE(IsSubsequence(KeptLines(c.file), KeptLines(after))) << "lines of the file were lost";
    }
    // A second game on the same file goes as well.
    PlayGame(false);
    ASSERT_TRUE(form_->Panel2->Visible());
    form_->ok2Click(form_->ok2);
    EXPECT_FALSE(form_->Panel2->Visible());
    Stop();
  }
}

}  // namespace
}  // namespace quorlx_test
