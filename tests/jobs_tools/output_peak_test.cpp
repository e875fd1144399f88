#include "jobs/output_peak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "jobs/render_job.h"

namespace veq {
namespace {

// The end of a render's output as ffmpeg writes it: the last progress report, the summary, and
// the measurement's two lines.
std::string TailWithPeak(const std::string& peak) {
  return "size=     258kB time=00:00:03.00 bitrate= 705.8kbits/s speed= 633x    \r\n"
         "video:0kB audio:258kB subtitle:0kB other streams:0kB global headers:0kB muxing "
         "overhead: 0.029478%\n"
         "[astats@output_peak @ 0x564d1ae47740] Overall\n"
         "[astats@output_peak @ 0x564d1ae47740] Peak level dB: " +
         peak + "\n";
}

TEST(OutputPeakTest, ReadsTheMeasurementFromTheLastLines) {
  EXPECT_DOUBLE_EQ(ReadOutputPeak(TailWithPeak("-13.263241")).value_or(0), -13.263241);
  EXPECT_DOUBLE_EQ(ReadOutputPeak(TailWithPeak("4.736224")).value_or(0), 4.736224);
  const std::optional<double> silence = ReadOutputPeak(TailWithPeak("-inf"));
  ASSERT_TRUE(silence);
  EXPECT_TRUE(std::isinf(*silence) && *silence < 0);

  EXPECT_FALSE(ReadOutputPeak("")) << "no measurement";
  EXPECT_FALSE(ReadOutputPeak(TailWithPeak("nan")));
  EXPECT_FALSE(ReadOutputPeak(TailWithPeak("")));
  // Another filter's report is not the output's peak.
  EXPECT_FALSE(ReadOutputPeak("[Parsed_astats_3 @ 0x55] Peak level dB: -1.0\n"));
  EXPECT_DOUBLE_EQ(
      ReadOutputPeak(TailWithPeak("-2.5") + "[Parsed_astats_3 @ 0x55] Peak level dB: -1.0\n")
          .value_or(0),
      -2.5);
  // Cut off by the end of the output, the last line still reads.
  EXPECT_DOUBLE_EQ(ReadOutputPeak("[astats@output_peak @ 0x1] Peak level dB: -0.4").value_or(0),
                   -0.4);
}

TEST(OutputPeakTest, ReadsTheSamplesTheMeasurementCounted) {
  const std::string counted =
      TailWithPeak("-2.2") + "[astats@output_peak @ 0x564d1ae47740] Number of samples: 78383\n";
  EXPECT_EQ(ReadMeasuredSamples(counted), 78383);
  EXPECT_EQ(ReadMeasuredSamples("[astats@output_peak @ 0x1] Overall\n"
                                "[astats@output_peak @ 0x1] Peak level dB: nan\n"
                                "[astats@output_peak @ 0x1] Number of samples: 0\n"),
            0)
      << "nothing went through";
  EXPECT_FALSE(ReadMeasuredSamples(TailWithPeak("-2.2"))) << "no count";
  EXPECT_FALSE(ReadMeasuredSamples("[Parsed_astats_3 @ 0x55] Number of samples: 12\n"));
  EXPECT_FALSE(ReadMeasuredSamples("[astats@output_peak @ 0x1] Number of samples: -3\n"));
  EXPECT_FALSE(ReadMeasuredSamples("[astats@output_peak @ 0x1] Number of samples: \n"));
}

TEST(OutputPeakTest, DescribesThePeakWithOneDecimalAndClipsAtFullScale) {
  struct Case {
    double db;
    const char* text;
  } const cases[] = {
      {-0.412, "peak -0.4 dBFS"},
      {-13.263241, "peak -13.3 dBFS"},
      {3.06, "clipped: peak +3.1 dBFS"},
      {0.0, "clipped: peak +0.0 dBFS"},       // full scale itself is reached
      {0.000265, "clipped: peak +0.0 dBFS"},  // a 16-bit output at full scale
      {-0.00001, "peak -0.0 dBFS"},           // below full scale, however little
      {-INFINITY, "peak -inf dBFS"},          // digital silence
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DescribePeak(c.db), c.text) << c.db;
    EXPECT_EQ(PeakClips(c.db), c.db >= 0) << c.db;
  }
}

TEST(OutputPeakTest, TheMeasurementIsNeverTheReasonForAFailure) {
  EXPECT_EQ(LastOutputLine("Error while filtering: Cannot allocate memory\n" +
                           TailWithPeak("-1.0").substr(TailWithPeak("-1.0").find("[astats"))),
            "Error while filtering: Cannot allocate memory");
  EXPECT_TRUE(IsOutputPeakLine("[astats@output_peak @ 0x564d1ae47740] Overall"));
  EXPECT_FALSE(IsOutputPeakLine("[Parsed_astats_2 @ 0x564d1ae47740] Overall"));
}

}  // namespace
}  // namespace veq
