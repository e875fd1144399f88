#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_process.h"

namespace veq::test {

// One row of --response: a frequency and the chain's gain there.
struct Row {
  double hz = 0;
  double db = 0;
};

// The rows of a --response table, its header in `header`.
inline std::vector<Row> ParseCsv(const std::string& text, std::string& header) {
  std::istringstream in(text);
  std::getline(in, header);
  std::vector<Row> rows;
  for (std::string line; std::getline(in, line);) {
    const std::size_t comma = line.find(',');
    rows.push_back({std::stod(line.substr(0, comma)), std::stod(line.substr(comma + 1))});
  }
  return rows;
}

// The rows `veltrano-eq --response N --rate R` prints.
inline std::vector<Row> ResponseRows(int preset, int rate, const std::filesystem::path& program,
                                     const std::filesystem::path& work) {
  const CliRun run =
      RunCli({"--response", std::to_string(preset), "--rate", std::to_string(rate)}, program, work);
  std::string header;
  return ParseCsv(run.out, header);
}

}  // namespace veq::test
