#pragma once
// Points the data-file locator at folders of the test's choosing while it lives, with
// the core file layer reading through the C-stream back-end, and puts the program's
// folders and back-end back afterwards.
#include <string>

#include "core/core_file.h"
#include "core/data_files.h"

namespace support {

class ScopedDataRoot {
 public:
  explicit ScopedDataRoot(const std::string& startup_dir, const std::string& data_root = "")
      : startup_(core::DataFileLocator::StartupDir()),
        root_(core::DataFileLocator::DataRoot()),
        backend_(core::SelectedFileBackend()) {
    core::DataFileLocator::RecordStartup(startup_dir, data_root);
    core::InitFileSystem(&core::StdioFileBackend());
  }
  ~ScopedDataRoot() {
    core::DataFileLocator::RecordStartup(startup_, root_);
    if (backend_)
      core::InitFileSystem(backend_);
    else
      core::ShutdownFileSystem();
  }
  ScopedDataRoot(const ScopedDataRoot&) = delete;
  ScopedDataRoot& operator=(const ScopedDataRoot&) = delete;

 private:
  std::string startup_, root_;
  core::FileBackend* backend_;
};

}  // namespace support
