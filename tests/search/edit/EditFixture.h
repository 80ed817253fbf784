#pragma once
// Helpers of the replace tests: a scratch tree, its files, and the edits a search of it gives.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "search/edit/FileRescan.h"
#include "search/edit/ReplaceBatch.h"
#include "search/match/Matcher.h"

namespace edit_test {

inline std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t got = 0;
        while ((got = fread(buf, 1, sizeof buf, pipe)) > 0) {
            out.append(buf, got);
        }
        pclose(pipe);
    }
    return out;
}

inline std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

inline void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd >= 0) {
        (void)!write(fd, bytes.data(), bytes.size());
        close(fd);
    }
}

inline std::string ReadFile(const std::string& path)
{
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        char buf[65536];
        ssize_t got = 0;
        while ((got = read(fd, buf, sizeof buf)) > 0) {
            bytes.append(buf, static_cast<size_t>(got));
        }
        close(fd);
    }
    return bytes;
}

// A scratch folder removed with everything in it at the end.
class ScratchFolder {
  public:
    ScratchFolder()
    {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/trovex-edit-XXXXXX";
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    ~ScratchFolder()
    {
        if (!path_.empty()) {
            Shell("chmod -R u+rwx " + Quote(path_) + " 2>/dev/null; rm -rf " + Quote(path_));
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// What a search with `matcher` gives for each file of `paths` that has hits: the edits of a
// replace of every hit, with the stamps taken on the descriptors read.
inline std::vector<trovex::edit::FileEdit> SearchEdits(const trovex::match::Matcher& matcher,
                                                       const std::vector<std::string>& paths)
{
    std::vector<trovex::edit::FileEdit> edits;
    const std::unique_ptr<trovex::match::FileSearcher> searcher = matcher.NewSearcher();
    for (const std::string& path : paths) {
        trovex::edit::FileEdit edit;
        if (trovex::edit::RescanFile(*searcher, path, &edit) && !edit.hits.empty()) {
            edits.push_back(std::move(edit));
        }
    }
    return edits;
}

// The regular files below `folder`, sorted.
inline std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    const std::string listing = Shell("find " + Quote(folder) + " -type f -print0 | sort -z");
    for (size_t at = 0; at < listing.size();) {
        const size_t end = listing.find('\0', at);
        files.push_back(listing.substr(at, end - at));
        at = end + 1;
    }
    return files;
}

}  // namespace edit_test
