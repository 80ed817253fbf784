#pragma once
// The build's looks at the rule files inside the tree: each folder's `.gitignore` and `.ignore`,
// looked at before the walk lists the folder (and reads them), and again once the walk is over.
// A rule file rewritten in place leaves its folder listing as it did, so its own identity is what
// tells a cached record of the walk is out of date. Looked at before its rules are read, a change
// made while they are read shows as a changed identity later; one made between the two looks
// means the recorded rules may be older than any identity taken now.
//
// Threads: one build's, on its thread.

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "search/index/WalkRecord.h"

namespace trovex::index {

// The identity of rule file `name` (in RecordedRuleFile::kNames) of the folder at `path`, relative
// to the start folder open as `root_fd`; zero when there is none. The one look the build and a
// read of the cache both take.
FileIdentity look_at_rule_file(int root_fd, const std::string& path, uint32_t name);

class RuleFileLooks {
  public:
    explicit RuleFileLooks(const std::string& root);
    ~RuleFileLooks();
    RuleFileLooks(const RuleFileLooks&) = delete;
    RuleFileLooks& operator=(const RuleFileLooks&) = delete;

    // Before the folder at `path` (relative to the root), recorded as number `folder`, is listed.
    void BeforeListing(uint32_t folder, const std::string& path);
    // Once the walk is over: the rule files found, when every one is as it was before its folder
    // was listed (none made, changed or removed since); false otherwise.
    bool Finish(std::vector<RecordedRuleFile>* found) const;

  private:
    struct Looked {
        uint32_t folder;
        std::string path;
        FileIdentity identities[std::size(RecordedRuleFile::kNames)];
    };

    int root_fd_ = -1;
    std::vector<Looked> looked_;
};

}  // namespace trovex::index
