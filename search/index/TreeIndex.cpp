/*
 * Narrows a search to the blocks and files that may match, by intersecting and uniting trigram
 * posting lists, and finds a file's number by its path. Query passes each alternative to
 * BlocksWithAll, which fetches lists through PostingsOf and keeps the blocks they share; Query
 * then merges the results and maps them to files. Sealing comes after the fields are filled and
 * before any reading, since the path lookup points into `files`.
 */
#include "search/index/TreeIndex.h"

#include <algorithm>

#include "search/index/PostingList.h"
#include "search/index/QueryPlan.h"
#include "search/index/Trigram.h"

namespace trovex::index {

namespace {

// A plan whose candidates cover more of the blocks than this (in eighths) narrows too little for
// the index's bookkeeping to pay: the search scans.
constexpr uint64_t kMostCandidateEighths = 6;

}  // namespace

void TreeIndex::Seal()
{
    SealLookingUpLater();
    // Shrinking has to come first: the keys of by_path_ are views of the paths in `files`, and a
    // reallocation would move short strings, which are stored inside their objects, and leave
    // those views dangling. For the same reason `files` must not change once the lookup exists.
    std::call_once(lookup_built_, [this] { BuildLookup(); });
}

void TreeIndex::SealLookingUpLater()
{
    files.shrink_to_fit();
    blocks.shrink_to_fit();
    folders.shrink_to_fit();
    trigrams.shrink_to_fit();
    offsets.shrink_to_fit();
    postings.shrink_to_fit();
    record.Seal(files);
}

void TreeIndex::BuildLookup() const
{
    by_path_.reserve(files.size());
    for (uint32_t i = 0; i < files.size(); ++i)
        by_path_.emplace(files[i].path, i);
    // Find is synchronized by call_once, but ArrayBytes reads by_path_ without it: this store
    // pairs with its acquire load, so it counts either no lookup or a finished one.
    lookup_ready_.store(true, std::memory_order_release);
}

int64_t TreeIndex::Find(std::string_view path) const
{
    std::call_once(lookup_built_, [this] { BuildLookup(); });
    const auto found = by_path_.find(path);
    return found == by_path_.end() ? -1 : int64_t{found->second};
}

std::string_view TreeIndex::PostingsOf(uint32_t trigram) const
{
    const auto at = std::lower_bound(trigrams.begin(), trigrams.end(), trigram);
    if (at == trigrams.end() || *at != trigram)
        return {};
    // With trigrams {5, 9} and offsets {0, 3, 8}, trigram 9 gives i = 1 and the bytes from 3 up to
    // 8. The extra last offset makes i + 1 valid for the last trigram too.
    const size_t i = static_cast<size_t>(at - trigrams.begin());
    return Postings().substr(offsets[i], offsets[i + 1] - offsets[i]);
}

std::vector<uint32_t> TreeIndex::BlocksWithAll(const std::vector<std::string>& literals,
                                               bool* usable) const
{
    std::vector<uint32_t> keys;
    for (const std::string& literal : literals)
        append_trigrams(literal, &keys);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    *usable = !keys.empty();
    if (keys.empty())
        return {};
    // The rarest lists first: the running intersection stays short.
    std::vector<std::string_view> lists;
    for (uint32_t key : keys) {
        const std::string_view list = PostingsOf(key);
        // One trigram that no block holds rules out the whole alternative. `usable` stays true, so
        // Query takes it as adding no candidates instead of falling back to a scan.
        if (list.empty())
            return {};
        lists.push_back(list);
    }
    std::sort(lists.begin(), lists.end(), [](std::string_view a, std::string_view b) {
        return posting_count(a) < posting_count(b);
    });
    std::vector<uint32_t> blocks = decode_postings(lists[0]);
    for (size_t i = 1; i < lists.size() && !blocks.empty(); ++i)
        keep_listed(lists[i], &blocks);
    return blocks;
}

Candidates TreeIndex::Query(const QueryPlan& plan) const
{
    Candidates candidates;
    if (plan.any)
        return candidates;
    for (const std::vector<std::string>& literals : plan.alternatives) {
        bool usable = false;
        std::vector<uint32_t> blocks = BlocksWithAll(literals, &usable);
        if (!usable)
            return Candidates{};  // an alternative the index cannot narrow
        candidates.blocks.insert(candidates.blocks.end(), blocks.begin(), blocks.end());
    }
    std::sort(candidates.blocks.begin(), candidates.blocks.end());
    candidates.blocks.erase(std::unique(candidates.blocks.begin(), candidates.blocks.end()),
                            candidates.blocks.end());
    // With 80 blocks, 60 candidates still pass (480 against 480), while 61 leave the search to a
    // scan.
    if (candidates.blocks.size() * 8 > blocks.size() * kMostCandidateEighths)
        return Candidates{};
    // Comparing with the last file alone is enough only while each file's blocks are numbered
    // together, files in ascending order.
    for (uint32_t block : candidates.blocks) {
        const uint32_t file = blocks[block].file;
        if (candidates.files.empty() || candidates.files.back() != file)
            candidates.files.push_back(file);
    }
    candidates.narrowed = true;
    return candidates;
}

uint64_t TreeIndex::Bytes() const
{
    uint64_t bytes = ArrayBytes();
    for (const IndexedFile& file : files)
        bytes += PathBytes(file.path);
    for (const std::string& folder : folders)
        bytes += FolderBytes(folder);
    return bytes;
}

uint64_t TreeIndex::ArrayBytes() const
{
    // A node of the lookup by path: its link, key, value and cached hash, with the allocator's
    // overhead; and a pointer per bucket.
    constexpr uint64_t kLookupNode = 48;
    const uint64_t lookup =
        lookup_ready_.load(std::memory_order_acquire)
            ? by_path_.size() * kLookupNode + by_path_.bucket_count() * sizeof(void*)
            : 0;
    return postings.capacity() + mapped_postings.size() + trigrams.capacity() * sizeof(uint32_t) +
           offsets.capacity() * sizeof(uint64_t) + blocks.capacity() * sizeof(IndexedBlock) +
           files.capacity() * sizeof(IndexedFile) + folders.capacity() * sizeof(std::string) +
           lookup + record.Bytes();
}

uint64_t TreeIndex::PathBytes(const std::string& path)
{
    // A short path lives inside its string, which IndexedFile's size counts.
    return path.capacity() > 15 ? path.capacity() : 0;
}

uint64_t TreeIndex::FolderBytes(const std::string& folder)
{
    // The bytes of a short string are already in ArrayBytes, through the capacity of `folders`.
    return folder.capacity() > 15 ? folder.capacity() : 0;
}

}  // namespace trovex::index
