#include "jobs/output_readers.h"

#include <gtest/gtest.h>

namespace veq {
namespace {

TEST(DurationReaderTest, ReadsTheFirstDurationLine) {
  struct Case {
    const char* chunk;
    std::optional<std::string> duration;
  };
  const Case cases[] = {
      {"  Duration: 00:03:45.23, start: 0.000000, bitrate: 1411 kb/s", "225"},
      {"Duration: 01:00:00.00, start", "3600"},
      {"  Duration: 00:00:05.00, start\n  Duration: 00:00:09.00", "5"},
      {"  Duration: N/A, bitrate: N/A", ""},
      {"  Duration: 00:0", "0"},        // cut short, "00:0" still reads as h:m
      {"  Duration: 24:00:00.00", ""},  // hours beyond a day
      {"  Duration:", ""},
      {"  duration: 00:00:05.00", std::nullopt},  // the marker's letter case matters
      {"Input #0, wav, from 'x.wav':", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadDuration(c.chunk), c.duration) << c.chunk;
}

TEST(TimeOfDayTest, AcceptsHmsAndHmOnly) {
  struct Case {
    const char* text;
    std::optional<int> seconds;
  };
  const Case cases[] = {{"00:01:23", 83},  {"23:59:59", 86399}, {"1:2:3", 3723},   {"00:45", 2700},
                        {"24:00:00", {}},  {"00:60:00", {}},    {"00:00:60", {}},  {"", {}},
                        {"ab:cd:ef", {}},  {"00:00:0.", {}},    {"-00:00:01", {}}, {"1:2:3:4", {}},
                        {"000:00:01", {}}, {"N/A", {}}};
  for (const auto& c : cases) EXPECT_EQ(ParseTimeOfDay(c.text), c.seconds) << c.text;
}

TEST(TimeReportTest, FindsTheWordInAnyCaseAndTakesEightCharacters) {
  EXPECT_EQ(ReadTimeReport("size= 1kB time=00:01:23.45 bitrate="), "00:01:23");
  EXPECT_EQ(ReadTimeReport("TIME=00:00:01"), "00:00:01");
  EXPECT_EQ(ReadTimeReport("time=00:0"), "00:0");
  EXPECT_EQ(ReadTimeReport("creation_time   : 2020"), "  : 2020");
  EXPECT_EQ(ReadTimeReport("time="), std::nullopt);
  EXPECT_EQ(ReadTimeReport("tim"), std::nullopt);
  EXPECT_EQ(ReadTimeReport("no report here"), std::nullopt);
}

TEST(ProgressPercentTest, TwoDigitsEachSide) {
  EXPECT_EQ(FormatProgressPercent(0), "00.00");
  EXPECT_EQ(FormatProgressPercent(20), "20.00");
  EXPECT_EQ(FormatProgressPercent(36.8888), "36.89");
  EXPECT_EQ(FormatProgressPercent(5.5), "05.50");
  EXPECT_EQ(FormatProgressPercent(100), "100.00");
}

}  // namespace
}  // namespace veq
