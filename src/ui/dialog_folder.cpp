/*
 * Tests the program folder anew on each call and leaves the choice of folder to DialogStartFolder.
 */
#include "ui/dialog_folder.h"

#include "jobs/program_folder.h"
#include "platform/dialog_folders.h"
#include "presets/file_replace.h"
#include "ui/app_state.h"

namespace veq {

std::string DialogFolder() {
  const std::string folder = ProgramFolder();
  return DialogStartFolder(IsWritableFolder(folder), folder, App().SourceShortPath);
}

}  // namespace veq
