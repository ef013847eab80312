// ScratchDriveC: a drive C of its own for one benchmark run, with the debug log's
// folder in place, so that every run starts with an empty day file (a day file of
// 40 MiB takes no more lines, which would make later runs cheaper). The Windows layer
// reads VRT_DRIVE_C at each write; the folder is removed at the end of the run.
//
// Not thread-safe: it sets a process environment variable.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace talkgate::bench {

class ScratchDriveC {
 public:
  ScratchDriveC() {
    std::string name = (std::filesystem::temp_directory_path() / "talkgate-bench-XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("no scratch folder for drive C");
    root_ = name;
    std::filesystem::create_directories(root_ / "ProgramData" / "Vrt");
    setenv("VRT_DRIVE_C", root_.c_str(), 1);
  }
  ScratchDriveC(const ScratchDriveC&) = delete;
  ScratchDriveC& operator=(const ScratchDriveC&) = delete;
  ~ScratchDriveC() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

 private:
  std::filesystem::path root_;
};

}  // namespace talkgate::bench
