#include "search/index/RuleFileLooks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trovex::index {

RuleFileLooks::RuleFileLooks(const std::string& root)
    : root_fd_(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC))
{
}

RuleFileLooks::~RuleFileLooks()
{
    if (root_fd_ >= 0)
        close(root_fd_);
}

FileIdentity look_at_rule_file(int root_fd, const std::string& path, uint32_t name)
{
    const std::string file =
        path.empty() ? RecordedRuleFile::kNames[name] : path + "/" + RecordedRuleFile::kNames[name];
    struct stat st;
    // Followed, as the walk follows an `.ignore` that is a link; a `.gitignore` that is one is
    // not read, and its target's identity only makes the record trusted less often.
    return fstatat(root_fd, file.c_str(), &st, 0) == 0 ? FileIdentity::Of(st) : FileIdentity{};
}

void RuleFileLooks::BeforeListing(uint32_t folder, const std::string& path)
{
    Looked looked{folder, path, {}};
    for (uint32_t name = 0; name < std::size(RecordedRuleFile::kNames); ++name)
        looked.identities[name] = look_at_rule_file(root_fd_, path, name);
    looked_.push_back(std::move(looked));
}

bool RuleFileLooks::Finish(std::vector<RecordedRuleFile>* found) const
{
    found->clear();
    if (root_fd_ < 0)
        return false;
    for (const Looked& looked : looked_) {
        for (uint32_t name = 0; name < std::size(RecordedRuleFile::kNames); ++name) {
            const FileIdentity& before = looked.identities[name];
            if (look_at_rule_file(root_fd_, looked.path, name) != before)
                return false;
            if (before != FileIdentity{})
                found->push_back({looked.folder, name, before});
        }
    }
    return true;
}

}  // namespace trovex::index
