#include "jobs/command_line_split.h"

#include <gtest/gtest.h>

namespace veq {
namespace {

struct SplitCase {
  const char* line;
  std::vector<std::string> items;
};

TEST(SplitCommandLine, FollowsTheBlankAndQuoteRules) {
  const SplitCase cases[] = {
      {"", {}},
      {" \t  ", {}},
      {"ffprobe", {"ffprobe"}},
      {"/opt/eq/ffprobe -i in.wav", {"/opt/eq/ffprobe", "-i", "in.wav"}},
      {"  a  b\t\tc  ", {"a", "b", "c"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x\"a b\"y z", {"xa by", "z"}},
      {"a\"b c\"d\te", {"ab cd", "e"}},
      {"\"\"", {""}},
      {"a \"\" b", {"a", "", "b"}},
      {"a\"\"b", {"ab"}},
      {"\"\"\"\"", {""}},
      {"\"open to the end  ", {"open to the end  "}},
      {"C:\\eq\\ffmpeg.exe \"C:\\My Music\\\"", {"C:\\eq\\ffmpeg.exe", "C:\\My Music\\"}},
      {"-af \"volume=1.0,equalizer=f=19:t=h:width=10:g=0\" -nodisp",
       {"-af", "volume=1.0,equalizer=f=19:t=h:width=10:g=0", "-nodisp"}},
      {"$HOME 'single' `id` a;b", {"$HOME", "'single'", "`id`", "a;b"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitCommandLine(c.line), c.items);
  }
}

}  // namespace
}  // namespace veq
