/*
 * Decides, for a file met by the walk, whether the index's answer can stand in for reading it. The
 * constructor turns the query's candidates into a flag per file, and Replay can offer the recorded
 * listings in place of the real ones. Check finds a file by path and CheckNumbered by its number;
 * both ask Unchanged first, and only an unchanged file gets its verdict from VerdictOn.
 * CandidateRanges then cuts a candidate down to the blocks worth reading. Whatever is doubtful
 * ends in kScan, which costs time but loses no match.
 */
#include "search/index/IndexedSearch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace trovex::index {

// The flags are sized from index_ and preset from candidates_, the members and not the moved-from
// parameters, so both must stay declared before candidate_file_. Without narrowing each flag
// starts true.
IndexedSearch::IndexedSearch(std::shared_ptr<const TreeIndex> index, Candidates candidates,
                             std::shared_ptr<const DirtyPaths> dirty, bool check_all,
                             std::string start_path, bool tree_unchanged,
                             std::shared_ptr<CacheCheck> check)
    : index_(std::move(index)), candidates_(std::move(candidates)), dirty_(std::move(dirty)),
      check_all_(check_all), start_path_(std::move(start_path)),
      tree_unchanged_(tree_unchanged && !check_all), check_(std::move(check)),
      candidate_file_(index_->files.size(), !candidates_.narrowed)
{
    for (uint32_t file : candidates_.files)
        candidate_file_[file] = true;
    // A file changed since the index read it is read again: to a replay it is a file to look at.
    if (tree_unchanged_ && dirty_) {
        // Paths the index does not know give a negative number and are passed over.
        for (const std::string& path : *dirty_) {
            const int64_t number = index_->Find(path);
            if (number >= 0)
                changed_file_.push_back(static_cast<uint32_t>(number));
        }
    }
}

bool IndexedSearch::Unchanged(const IndexedFile& file, std::string_view relative, int folder_fd,
                              const char* name, std::string_view full_path) const
{
    // A file an event named is read again whatever its identity says: its times have the
    // kernel's coarse tick, so a rewrite of the same size soon after the index read it may leave
    // every field of its identity as it was.
    if (dirty_ && dirty_->find(std::string(relative)) != dirty_->end())
        return false;
    // No event and no doubt about the watch is enough here, except for a file with via_link set,
    // whose identity is looked at in either case.
    if (!check_all_ && !file.via_link)
        return true;
    return folder_fd >= 0 ? file.identity.IsFileAt(folder_fd, name, 0)
                          : file.identity.IsFileAt(AT_FDCWD, std::string(full_path).c_str(), 0);
}

const walk::ListingSource* IndexedSearch::Replay(size_t longest_row_path)
{
    // The 1 is the slash between start folder and relative path: "/src" (4) with a longest path of
    // 20 makes 25, refused when longest_row_path is 25 and accepted at 26.
    if ((!tree_unchanged_ && !check_) || index_->record.empty() ||
        start_path_.size() + 1 + index_->record.longest_path() >= longest_row_path)
        return nullptr;
    if (!replay_)
        replay_ = std::make_unique<WalkReplay>(*index_, candidate_file_, changed_file_,
                                               tree_unchanged_ ? nullptr : check_.get());
    return replay_.get();
}

IndexedSearch::Verdict IndexedSearch::VerdictOn(uint32_t number, const IndexedFile& file) const
{
    if (file.skipped_binary)
        return Verdict::kSkippedBinary;
    return candidate_file_[number] ? Verdict::kCandidate : Verdict::kNoMatch;
}

IndexedSearch::Verdict IndexedSearch::CheckNumbered(uint32_t number, int folder_fd,
                                                    const char* name,
                                                    std::string_view full_path) const
{
    if (number >= index_->files.size())
        return Verdict::kScan;
    const IndexedFile& file = index_->files[number];
    if (!file.covered)
        return Verdict::kScan;
    const bool unchanged = Unchanged(file, file.path, folder_fd, name, full_path);
    // The replay's items were either looked at already and found changed, or left to this look
    // (candidates, files of a folder it could not open): the cache check counts it here.
    if (ReplayChecks() && !file.via_link) {
        // Workers get here at once, hence the atomics. Files not covered have returned before this
        // and are not counted.
        check_->files_checked.fetch_add(1, std::memory_order_relaxed);
        if (!unchanged)
            check_->changed.store(true, std::memory_order_relaxed);
    }
    return unchanged ? VerdictOn(number, file) : Verdict::kScan;
}

IndexedSearch::Verdict IndexedSearch::Check(std::string_view full_path, int folder_fd,
                                            const char* name, uint32_t* number_out) const
{
    if (full_path.size() <= start_path_.size() + 1 ||
        full_path.compare(0, start_path_.size(), start_path_) != 0)
        return Verdict::kScan;
    std::string_view relative = full_path.substr(start_path_.size());
    // The prefix must end at a folder boundary: with start "/src", the path "/srcfoo/a.c" leaves
    // "foo/a.c" and is scanned, while "/src/a.c" becomes "a.c".
    if (!start_path_.empty() && start_path_.back() != '/') {
        if (relative.front() != '/')
            return Verdict::kScan;
        relative.remove_prefix(1);
    }
    const int64_t number = index_->Find(relative);
    if (number < 0)
        return Verdict::kScan;
    const IndexedFile& file = index_->files[static_cast<size_t>(number)];
    if (!file.covered || !Unchanged(file, relative, folder_fd, name, full_path))
        return Verdict::kScan;
    if (number_out != nullptr)
        *number_out = static_cast<uint32_t>(number);
    return VerdictOn(static_cast<uint32_t>(number), file);
}

bool IndexedSearch::CandidateRanges(uint32_t number, walk::TextRanges* ranges) const
{
    ranges->ranges.clear();
    if (!candidates_.narrowed || number >= index_->files.size())
        return false;
    const IndexedFile& file = index_->files[number];
    if (!file.text_is_bytes || !file.covered)
        return false;
    const uint32_t first = file.first_block;
    const uint32_t end = first + file.block_count;
    const std::vector<uint32_t>& blocks = candidates_.blocks;
    // Both searches rely on candidates_.blocks being sorted. A file with first block 10 and 4
    // blocks owns [10, 14); of the candidates 10, 11, 13 and 20 it takes the first three.
    auto at = std::lower_bound(blocks.begin(), blocks.end(), first);
    const auto last = std::lower_bound(at, blocks.end(), end);
    if (at == last || static_cast<uint32_t>(last - at) == file.block_count)
        return false;
    const std::vector<IndexedBlock>& all = index_->blocks;
    while (at != last) {
        // A run of consecutive blocks, [*at, past).
        uint32_t past = *at + 1;
        auto next = at + 1;
        for (; next != last && *next == past; ++next)
            ++past;
        walk::TextRange range;
        range.offset = all[*at].offset;
        range.first_line = all[*at].first_line;
        // Blocks 10 and 11 join into one range ending where block 12 starts. Block 13 is the
        // file's last, and index 14 is no longer its own, so that range ends at the file's size
        // and its line count is not set.
        if (past < end) {
            range.end = all[past].offset;
            range.lines = all[past].first_line - range.first_line;
        } else {
            range.end = file.identity.size;
        }
        ranges->ranges.push_back(range);
        at = next;
    }
    const FileIdentity& id = file.identity;
    ranges->file = {id.device, id.inode, static_cast<int64_t>(id.size), id.mtime_ns, id.ctime_ns};
    return true;
}

}  // namespace trovex::index
