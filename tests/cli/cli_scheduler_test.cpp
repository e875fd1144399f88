// Batches driven by a scheduler: --json result objects, --skip-existing after a batch that was
// really interrupted, and --render --import, which renders with the fit of a curve.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/cli_process.h"
#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Every line of standard output as a JSON object; a line that does not parse fails the test.
std::vector<Json> JsonLines(const std::string& text) {
  std::vector<Json> objects;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    Json object = Json::parse(line, nullptr, false);
    EXPECT_TRUE(object.is_object()) << line;
    objects.push_back(std::move(object));
  }
  EXPECT_EQ(start, text.size()) << "the last object ends its line";
  return objects;
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// The exact name under `key`: its "_hex" bytes when it has them, else the text.
std::string NameOf(const Json& object, const std::string& key) {
  if (object.contains(key + "_hex")) return FromHex(object[key + "_hex"].get<std::string>());
  return object[key].get<std::string>();
}

// The decoded audio of a file, as a digest of its samples.
std::string DecodedDigest(const fs::path& file) {
  return test::RunTool({"ffmpeg", "-v", "error", "-nostdin", "-i", file.string(), "-f", "md5", "-"})
      .output;
}

class CliSchedulerTest : public ::testing::Test {
 protected:
  test::CliRun Run(const std::vector<std::string>& arguments) const {
    return test::RunCli(arguments, folders.program, folders.work);
  }

  const test::CliFolders folders;
};

TEST_F(CliSchedulerTest, JsonLinesParseForEveryKindOfEndAndAnyName) {
  fs::create_directories(folders.work / "out");
  test::GenerateAudio(folders.work / "plain.wav", 2);
  // Names a text line cannot carry safely: quotes, a backslash, a line break, a control
  // character, UTF-8 and bytes that are not UTF-8.
  const std::vector<std::string> oddNames = {"say \"hi\" \\ now.wav", "two\nlines.wav",
                                             "tab\there\x01.wav",     "caf\xc3\xa9.wav",
                                             "latin\xe9\xff.wav",     "cut\xc3.wav"};
  for (const std::string& name : oddNames)
    fs::copy_file(folders.work / "plain.wav", folders.work / name);
  test::WriteFileBytes(folders.work / "noise.wav", std::string(4096, 'x'));  // no audio in it
  test::GenerateAudio(folders.work / "taken.wav", 1);
  test::WriteFileBytes(folders.work / "out" / "taken.wav", "the user's own file");
  fs::create_directories(folders.work / "folder.wav");

  std::vector<std::string> arguments = {"--render", "2", "plain.wav"};
  arguments.insert(arguments.end(), oddNames.begin(), oddNames.end());
  arguments.insert(arguments.end(), {"noise.wav", "taken.wav", "folder.wav", "missing.wav", "--out",
                                     "out", "--json"});
  const test::CliRun run = Run(arguments);
  EXPECT_EQ(run.status, 1) << "not every source was rendered";
  const std::vector<Json> objects = JsonLines(run.out);
  ASSERT_EQ(objects.size(), 11u) << run.out;

  // In the order of the sources, each with its exact name.
  for (std::size_t i = 0; i < objects.size(); ++i) {
    EXPECT_EQ(NameOf(objects[i], "source"), arguments[2 + i]) << objects[i].dump();
  }
  // Done, with every field a scheduler reads: preset 2's 20K band cannot run at 44100 Hz.
  for (std::size_t i = 0; i <= oddNames.size(); ++i) {
    const Json& done = objects[i];
    SCOPED_TRACE(done.dump());
    EXPECT_EQ(done["status"], "done");
    EXPECT_TRUE(done["reason"].is_null());
    EXPECT_EQ(NameOf(done, "output"), "out/" + arguments[2 + i]);
    EXPECT_TRUE(fs::is_regular_file(folders.work / NameOf(done, "output")));
    ASSERT_TRUE(done["peak_dbfs"].is_number());
    EXPECT_LT(done["peak_dbfs"].get<double>(), 0);
    EXPECT_EQ(done["clipped"], false);
    EXPECT_EQ(done["left_out"], Json::array({"20K"}));
    EXPECT_EQ(done["sample_rate"], 44100);
    EXPECT_NEAR(done["rendered_seconds"].get<double>(), 2.0, 0.01);
    EXPECT_NEAR(done["source_seconds"].get<double>(), 2.0, 0.01);
    // The result line says the same.
    const std::string line = done["line"];
    EXPECT_EQ(line.rfind("done: out/", 0), 0u);
    EXPECT_NE(line.find(done["peak"].get<std::string>() + "; 20K band left out at 44100Hz)"),
              std::string::npos);
  }
  // Only names that are not UTF-8 carry their bytes beside them.
  for (std::size_t i = 0; i < oddNames.size(); ++i) {
    const bool utf8 = i < 4;
    EXPECT_EQ(objects[1 + i].contains("source_hex"), !utf8) << objects[1 + i].dump();
    EXPECT_EQ(objects[1 + i].contains("output_hex"), !utf8) << objects[1 + i].dump();
  }
  EXPECT_EQ(objects[4]["source"], "caf\xc3\xa9.wav");
  EXPECT_EQ(objects[5]["source"], "latin\xef\xbf\xbd\xef\xbf\xbd.wav") << "U+FFFD for each byte";

  struct Ending {
    std::size_t index;
    const char* status;
    const char* reason;
    bool hasOutput;
  } const endings[] = {{7, "failed", "no audio stream", false},
                       {8, "skipped", "exists (use --overwrite)", true},
                       {9, "refused", "is a folder", false},
                       {10, "refused", "no such file", false}};
  for (const Ending& ending : endings) {
    const Json& object = objects[ending.index];
    SCOPED_TRACE(object.dump());
    EXPECT_EQ(object["status"], ending.status);
    EXPECT_EQ(object["reason"], ending.reason);
    EXPECT_EQ(!object["output"].is_null(), ending.hasOutput);
    EXPECT_TRUE(object["peak_dbfs"].is_null());
    EXPECT_TRUE(object["rendered_seconds"].is_null());
    EXPECT_EQ(object["left_out"], Json::array());
  }
  EXPECT_EQ(objects[8]["line"], "skipped: out/taken.wav exists (use --overwrite)");
  EXPECT_EQ(objects[10]["line"], "failed: missing.wav: no such file");
  EXPECT_EQ(test::ReadFileBytes(folders.work / "out" / "taken.wav"), "the user's own file");

  // Without --json the same run tells the same lines.
  fs::create_directories(folders.work / "again");
  test::WriteFileBytes(folders.work / "again" / "taken.wav", "the user's own file");
  std::vector<std::string> again = arguments;
  again.pop_back();
  *std::find(again.begin(), again.end(), "out") = "again";
  const test::CliRun text = Run(again);
  EXPECT_EQ(text.status, 1);
  const std::string told = std::regex_replace(text.out, std::regex("again/"), "out/");
  // The JSON's line is the result line itself (a name that is not UTF-8 aside, whose bytes
  // stand as U+FFFD there).
  std::string lines;
  for (const Json& object : objects) {
    if (!object.contains("source_hex")) {
      lines += object["line"].get<std::string>() + "\n";
    } else {
      lines += "done: out/" + NameOf(object, "source") + " (" + object["peak"].get<std::string>() +
               "; 20K band left out at 44100Hz)\n";
    }
  }
  EXPECT_EQ(told, lines);
}

// A batch stopped by SIGTERM part way, then run again with --skip-existing: what was finished
// is left alone, the rest is rendered, and every output is whole. The stopped renders say so.
TEST_F(CliSchedulerTest, SkipExistingResumesABatchThatWasInterrupted) {
  test::GenerateAudio(folders.work / "long.wav", 120, "sine=frequency=440");
  std::vector<std::string> names;
  std::vector<std::string> arguments = {"--render", "1"};
  for (int i = 0; i < 8; ++i) {
    const std::string name = "s" + std::to_string(10 + i) + ".wav";
    fs::create_hard_link(folders.work / "long.wav", folders.work / name);
    names.push_back(name);
    arguments.push_back(name);
  }
  arguments.insert(arguments.end(), {"--out", "out", "--jobs", "2", "--json"});
  fs::create_directories(folders.work / "out");

  // The first run tells its results as JSON too, between the redraws of the progress line.
  bool interrupted = false;
  const test::CliRun first = test::RunCliOnTerminal(
      arguments, folders.program, folders.work, [&](const std::string& shown, pid_t pid) {
        if (!interrupted && std::regex_search(shown, std::regex(R"([2-5]/8 done)"))) {
          interrupted = kill(pid, SIGTERM) == 0;
        }
      });
  ASSERT_TRUE(interrupted) << first.out;
  ASSERT_EQ(first.status, 130) << first.out;
  std::set<std::string> finished;
  std::vector<std::string> order;
  int stopped = 0;
  for (std::size_t at = 0; (at = first.out.find("{\"source\"", at)) != std::string::npos;) {
    const std::size_t end = first.out.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << first.out;
    const Json object = Json::parse(first.out.substr(at, end - at), nullptr, false);
    ASSERT_TRUE(object.is_object()) << first.out.substr(at, end - at);
    order.push_back(object["source"]);
    if (object["status"] == "done") finished.insert(object["source"].get<std::string>());
    if (object["status"] == "interrupted") {
      ++stopped;
      EXPECT_EQ(object["line"], "failed: " + order.back() + ": interrupted");
      EXPECT_TRUE(object["output"].is_null());
    } else {
      EXPECT_EQ(object["status"], "done") << object.dump();
    }
    at = end;
  }
  EXPECT_GE(stopped, 1) << "a running render was stopped: " << first.out;
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << first.out;
  ASSERT_GE(finished.size(), 2u) << first.out;
  ASSERT_LT(finished.size(), names.size()) << first.out;
  EXPECT_EQ(test::Listing(folders.work / "out"),
            std::vector<std::string>(finished.begin(), finished.end()))
      << "only finished outputs, nothing partial";
  std::map<std::string, fs::file_time_type> written;
  for (const std::string& name : finished) {
    written[name] = fs::last_write_time(folders.work / "out" / name);
  }

  arguments.push_back("--skip-existing");
  const test::CliRun second = Run(arguments);
  EXPECT_EQ(second.status, 0) << "skipped finished outputs are no failure: " << second.out;
  const std::vector<Json> objects = JsonLines(second.out);
  ASSERT_EQ(objects.size(), names.size()) << second.out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(objects[i].dump());
    EXPECT_EQ(objects[i]["source"], names[i]);
    EXPECT_EQ(objects[i]["output"], "out/" + names[i]);
    const bool wasFinished = finished.count(names[i]) == 1;
    EXPECT_EQ(objects[i]["status"], wasFinished ? "skipped" : "done");
    if (wasFinished) {
      EXPECT_EQ(objects[i]["line"], "skipped: out/" + names[i] + " exists");
      EXPECT_EQ(fs::last_write_time(folders.work / "out" / names[i]), written[names[i]]);
    }
  }
  // Every output holds the whole render, those of the first run as those of the second.
  EXPECT_EQ(test::Listing(folders.work / "out"), names);
  const std::string digest = DecodedDigest(folders.work / "out" / names.front());
  ASSERT_EQ(digest.rfind("MD5=", 0), 0u) << digest;
  for (const std::string& name : names) {
    EXPECT_EQ(DecodedDigest(folders.work / "out" / name), digest) << name;
  }
}

// The README's run: GNU parallel hands the sources out to jobs of three, two jobs at once, and
// collects their JSON lines whole; run again, it renders only what is missing.
TEST_F(CliSchedulerTest, GnuParallelDrivesABatchAndCollectsItsJsonLines) {
  std::vector<std::string> names = {"one.wav",   "two words.wav", "it's \"three\".wav",
                                    "-four.wav", "five;rm.wav",   "six$HOME.wav",
                                    "seven.wav"};
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    test::GenerateAudio(folders.work / names[i], 1.0 + 0.25 * static_cast<double>(i));
    list += names[i] + '\0';
  }
  test::WriteFileBytes(folders.work / "sources.list", list);
  fs::create_directories(folders.work / "out");
  test::CliRunAs viaParallel;
  viaParallel.launcher = {
      "/usr/bin/parallel", "--will-cite", "-0", "-a", "sources.list", "-n", "3", "-j", "2",
      "--joblog",          "batch.log"};
  const std::vector<std::string> arguments = {"--render",        "1",     "--jobs", "1",  "--json",
                                              "--skip-existing", "--out", "out",    "--", "{}"};

  const auto runAndCollect = [&]() {
    const test::CliRun run =
        test::RunCli(arguments, folders.program, folders.work, {}, viaParallel);
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    std::map<std::string, std::string> status;
    for (const Json& object : JsonLines(run.out)) {
      EXPECT_TRUE(status.emplace(object["source"], object["status"]).second) << object.dump();
      if (object["status"] == "done") {
        EXPECT_NEAR(object["rendered_seconds"].get<double>(), object["source_seconds"], 0.01);
      }
    }
    return status;
  };
  const std::map<std::string, std::string> first = runAndCollect();
  ASSERT_EQ(first.size(), names.size());
  for (const std::string& name : names) EXPECT_EQ(first.at(name), "done") << name;
  // Three jobs, each with its exit status 0 in the job log (its "Exitval" column).
  const std::string log = test::ReadFileBytes(folders.work / "batch.log");
  std::vector<std::string> exits;
  std::size_t start = log.find('\n') + 1;
  for (std::size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string field = log.substr(start, end - start);
    for (int column = 0; column < 6; ++column) field.erase(0, field.find('\t') + 1);
    exits.push_back(field.substr(0, field.find('\t')));
  }
  EXPECT_EQ(exits, std::vector<std::string>(3, "0")) << log;

  fs::remove(folders.work / "out" / names[1]);
  fs::remove(folders.work / "out" / names[5]);
  const std::map<std::string, std::string> second = runAndCollect();
  ASSERT_EQ(second.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(second.at(names[i]), i == 1 || i == 5 ? "done" : "skipped") << names[i];
  }
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(test::Listing(folders.work / "out"), sorted);
}

// A render with the fit of a curve writes what the preset saved from that fit writes, and
// the preset file is neither read nor written.
TEST_F(CliSchedulerTest, RenderWithACurveAppliesItsFit) {
  const std::string curve = "over_ear_ParametricEQ.txt";
  fs::copy_file(fs::path(VELTRANO_CURVES_FOLDER) / curve, folders.work / curve);
  test::GenerateAudio(folders.work / "a.wav", 3);
  test::GenerateAudio(folders.work / "b.flac", 2, "anoisesrc=color=white:amplitude=0.2", 48000);
  fs::create_directories(folders.work / "fitted");
  fs::create_directories(folders.work / "preset");
  const std::string presets = test::ReadFileBytes(folders.presetFile());

  const test::CliRun fitted =
      Run({"--render", "--import", curve, "a.wav", "b.flac", "--out", "fitted"});
  ASSERT_EQ(fitted.status, 0) << fitted.err << fitted.out;
  const std::regex said("veltrano-eq: " + curve +
                        " fitted \\(bandwidth [0-9]+, gain [0-9]+%\\): RMS ([0-9.]+) dB, largest "
                        "[0-9.]+ dB at [0-9]+ Hz, from 20 Hz to 16 kHz at 44100 Hz\n");
  std::smatch figures;
  ASSERT_TRUE(std::regex_match(fitted.err, figures, said)) << fitted.err;
  EXPECT_LE(std::stod(figures[1]), 0.5);
  EXPECT_EQ(test::ReadFileBytes(folders.presetFile()), presets);
  EXPECT_EQ(test::Listing(folders.program), std::vector<std::string>{"AppPresets.ini"});

  const test::CliRun imported = Run({"--import", curve, "--into", "5"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // The same fit, said the same way.
  EXPECT_EQ(std::regex_replace(imported.err, std::regex(" into preset 5"), ""), fitted.err);
  const test::CliRun preset = Run({"--render", "5", "a.wav", "b.flac", "--out", "preset"});
  ASSERT_EQ(preset.status, 0) << preset.out;
  for (const char* name : {"a.wav", "b.flac"}) {
    SCOPED_TRACE(name);
    const std::string bytes = test::ReadFileBytes(folders.work / "fitted" / name);
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, test::ReadFileBytes(folders.work / "preset" / name));
    // And the fit changed the sound.
    EXPECT_NE(DecodedDigest(folders.work / "fitted" / name), DecodedDigest(folders.work / name));
  }
  EXPECT_EQ(std::regex_replace(fitted.out, std::regex("fitted/"), "preset/"), preset.out);

  // A curve that is refused renders nothing.
  test::WriteFileBytes(folders.work / "bad.txt", "Preamp: loud\n");
  const test::CliRun refused = Run({"--render", "--import", "bad.txt", "a.wav", "--out", "none"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "veltrano-eq: bad.txt: line 1 (Preamp: loud): the gain 'loud' is not a number\n");
  EXPECT_FALSE(fs::exists(folders.work / "none"));
}

}  // namespace
}  // namespace veq
