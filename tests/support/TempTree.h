#pragma once
// A scratch directory tree for a test, removed with everything in it when the object goes.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempTree {
  public:
    TempTree()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "trovex-test-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        root_ = made ? made : "";
    }
    ~TempTree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    // Writes `contents` to the file, making its folders first. Returns its full path.
    std::string file(const std::string& relative, const std::string& contents)
    {
        std::string full = path(relative);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << contents;
        return full;
    }
    std::string dir(const std::string& relative)
    {
        std::string full = path(relative);
        std::filesystem::create_directories(full);
        return full;
    }
    // A symbolic link at `relative` pointing to `target` (taken as it is).
    std::string link(const std::string& relative, const std::string& target)
    {
        std::string full = path(relative);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::filesystem::create_symlink(target, full);
        return full;
    }
    std::string fifo(const std::string& relative)
    {
        std::string full = path(relative);
        mkfifo(full.c_str(), 0600);
        return full;
    }

  private:
    std::string root_;
};
