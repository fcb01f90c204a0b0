// temp_dir.h -- a temporary host directory, removed with everything in it
// when the test ends; the usual stand-in for a diskette.
#pragma once

#include <string>

namespace test_support {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + relative
    std::string operator/(const std::string& relative) const;

  private:
    std::string path_;
};

}  // namespace test_support
