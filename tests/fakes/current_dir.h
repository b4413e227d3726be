#pragma once

#include <filesystem>

namespace vx::fake {

// Makes `path` the working directory for the lifetime of the object (robot files are looked up
// there), and goes back afterwards.
class InDirectory {
  public:
    explicit InDirectory(const std::filesystem::path& path)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~InDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

  private:
    std::filesystem::path previous_;
};

}  // namespace vx::fake
