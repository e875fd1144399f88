#include "cli/settings_output.h"

#include <sys/stat.h>

#include <string>

#include "core/left_out_filters.h"
#include "core/response_model.h"
#include "core/settings_export.h"
#include "presets/file_replace.h"

namespace veq {

namespace {

constexpr const char* kPrefix = "veltrano-eq: ";

// Why the text cannot go to `path`, or empty once it is there.
std::string WriteOut(const CliRequest& request, const std::string& text) {
  const std::string& path = request.outFile;
  struct stat status {};
  const bool exists = lstat(path.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) return path + " is a folder";
  if (exists && !request.overwrite) return path + " exists (use --overwrite)";
  const FileReplaceResult written =
      exists ? ReplaceFileContent(path, text) : WriteNewFile(path, text);
  if (written.replaced) return {};
  if (written.reason == "not a file") return path + " is not a regular file";
  if (written.reason == "read-only file") return path + " is read-only";
  if (written.reason == "exists") return path + " exists (use --overwrite)";
  return path + ": " + written.reason;
}

}  // namespace

int ExportSettingsOf(const CliRequest& request, const ChainModel& chain, std::ostream& out,
                     std::ostream& err) {
  if (const std::string problem = ExportProblem(chain); !problem.empty()) {
    err << kPrefix << "preset " << request.preset << " cannot be exported: " << problem
        << std::endl;
    return 1;
  }
  const std::string leftOut = LeftOutNote(chain, request.sampleRate);
  if (!leftOut.empty()) err << kPrefix << leftOut << std::endl;
  const std::string text = ExportSettings(chain, request.sampleRate, request.format);
  if (request.outFile.empty()) {
    out << text << std::flush;
    if (out) return 0;
    err << kPrefix << "standard output could not be written" << std::endl;
    return 1;
  }
  if (const std::string problem = WriteOut(request, text); !problem.empty()) {
    err << kPrefix << problem << std::endl;
    return 1;
  }
  return 0;
}

}  // namespace veq
