#include "search/index/IndexBuilder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "search/index/PostingList.h"
#include "search/index/RuleSources.h"
#include "search/index/TreeWatcher.h"
#include "search/index/Trigram.h"
#include "search/match/StopToken.h"
#include "search/source/FdSource.h"
#include "search/source/TextFileSource.h"
#include "search/walk/FolderOpener.h"
#include "search/walk/Scanner.h"
#include "search/walk/TreeWalker.h"
#include "search/walk/WalkOptions.h"

namespace trovex::index {

namespace {

constexpr size_t kReadBytes = 64 * 1024;

// The trigrams of every block, gathered block after block in ascending numbers.
class TrigramTable {
  public:
    TrigramTable() : slot_(kTrigramSpace, 0) {}

    void Add(uint32_t key, uint32_t block)
    {
        uint32_t& slot = slot_[key];
        if (slot == 0) {
            lists_.emplace_back();
            slot = static_cast<uint32_t>(lists_.size());
        }
        added_ += lists_[slot - 1].Add(block) ? 1 : 0;
    }
    uint64_t Bytes() const
    {
        return uint64_t{kTrigramSpace} * sizeof(uint32_t) + lists_.size() * sizeof(PostingBuilder) +
               added_ * 2;
    }
    void Encode(uint32_t total_blocks, TreeIndex* index) const
    {
        for (uint32_t key = 0; key < kTrigramSpace; ++key) {
            if (slot_[key] == 0)
                continue;
            index->trigrams.push_back(key);
            index->offsets.push_back(index->postings.size());
            index->postings += lists_[slot_[key] - 1].Encode(total_blocks);
        }
        index->offsets.push_back(index->postings.size());
    }

  private:
    std::vector<uint32_t> slot_;  // 1 + the list's number, 0 for none
    std::vector<PostingBuilder> lists_;
    uint64_t added_ = 0;
};

class Builder {
  public:
    Builder(const BuildOptions& options, const std::atomic<bool>& running)
        : options_(options), running_(running)
    {
        walk_.start_path = options.root;
        walk_.subdirectories = true;
        walk_.skip_filtered = options.skip_filtered;
        index_ = std::make_unique<TreeIndex>();
        index_->root = options.root;
        index_->skip_filtered = options.skip_filtered;
    }

    std::unique_ptr<TreeIndex> Run(std::string* why_not);

  private:
    struct Level {
        std::unique_ptr<walk::WalkFolder> folder;
        std::string path;  // relative
        size_t next = 0;
        uint32_t number = 0;       // in the walk record
        uint32_t first_entry = 0;  // of its entries in the walk record
    };

    void EnterFolder(std::unique_ptr<walk::WalkFolder> folder, std::string path, uint32_t number,
                     std::vector<Level>* stack, walk::FolderOpener& folders);
    // The rule files from outside the watches, those of the folders with a `.git` included. A
    // change to the others since the walk began leaves the record empty: it is not replayed.
    void RecordRuleSources();
    // Records `folder` as listed, an entry of the recorded folder `parent`, with the identity
    // `identity`; its number.
    uint32_t RecordFolder(const walk::WalkFolder& folder, uint32_t parent,
                          const FileIdentity& identity);
    // The identity of the folder `listed` names, looked at after its listing.
    static FileIdentity FolderIdentity(walk::FolderOpener& folders, const walk::WalkFolder& listed);
    // The file's number in the index, or RecordedEntry::kNone when it is left out.
    uint32_t IndexFile(walk::FolderOpener& folders, const walk::WalkFolder& folder,
                       const walk::WalkItem& item, const std::string& path);
    // Reads `source` into blocks of the file numbered `file`; false on a read error.
    bool ReadBlocks(source::ByteSource& source, uint32_t file);

    const BuildOptions& options_;
    const std::atomic<bool>& running_;
    walk::WalkOptions walk_;
    std::unique_ptr<TreeIndex> index_;
    TrigramTable table_;
    std::vector<char> buffer_ = std::vector<char>(kReadBytes);
};

std::string join(const std::string& folder, const char* name)
{
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

FileIdentity Builder::FolderIdentity(walk::FolderOpener& folders, const walk::WalkFolder& listed)
{
    struct stat st;
    if (listed.opened) {
        const int fd = folders.Descriptor(listed);
        return fd >= 0 && fstat(fd, &st) == 0 ? FileIdentity::Of(st) : FileIdentity{};
    }
    const int parent_fd = folders.Descriptor(*listed.parent);
    return parent_fd >= 0 && fstatat(parent_fd, listed.parent->NameOf(*listed.item), &st,
                                     AT_SYMLINK_NOFOLLOW) == 0
               ? FileIdentity::Of(st)
               : FileIdentity{};
}

uint32_t Builder::RecordFolder(const walk::WalkFolder& folder, uint32_t parent,
                               const FileIdentity& identity)
{
    WalkRecord& record = index_->record;
    const auto number = static_cast<uint32_t>(record.folders.size());
    RecordedFolder recorded;
    recorded.parent = parent;
    recorded.first_entry = static_cast<uint32_t>(record.entries.size());
    recorded.entry_count = folder.opened ? static_cast<uint32_t>(folder.count) : 0;
    recorded.skipped = folder.skipped;
    recorded.opened = folder.opened;
    recorded.unreadable = folder.unreadable;
    recorded.identity = identity;
    recorded.listing_hash = folder.listing_hash;
    record.folders.push_back(recorded);
    for (size_t i = 0; i < recorded.entry_count; ++i) {
        const walk::WalkItem& item = folder.items[i];
        RecordedEntry entry;
        entry.name_offset = static_cast<uint32_t>(record.names.size());
        entry.type = item.type;
        entry.is_folder = item.is_folder;
        record.entries.push_back(entry);
        const char* name = folder.NameOf(item);
        record.names.append(name, strlen(name) + 1);
    }
    return number;
}

void Builder::EnterFolder(std::unique_ptr<walk::WalkFolder> folder, std::string path,
                          uint32_t number, std::vector<Level>* stack, walk::FolderOpener& folders)
{
    // A `.git` here brings a rule file that lies where no watch sees it.
    struct stat git;
    const int fd = walk_.skip_filtered ? folders.Descriptor(*folder) : -1;
    if (fd >= 0 && fstatat(fd, ".git", &git, AT_SYMLINK_NOFOLLOW) == 0)
        index_->record.git_folders.push_back(path);
    index_->folders.push_back(path);
    const uint32_t first_entry = index_->record.folders[number].first_entry;
    stack->push_back({std::move(folder), std::move(path), 0, number, first_entry});
}

void Builder::RecordRuleSources()
{
    WalkRecord& record = index_->record;
    if (!walk_.skip_filtered || record.git_folders.empty())
        return;
    std::vector<FileIdentity> now = rule_sources(options_.root, record.git_folders);
    if (!std::equal(record.rule_sources.begin(), record.rule_sources.end(), now.begin()))
        record = WalkRecord();
    else
        record.rule_sources = std::move(now);
}

std::unique_ptr<TreeIndex> Builder::Run(std::string* why_not)
{
    const match::StopToken stop(&running_);
    walk::TreeWalker walker(walk_, stop);
    walk::FolderOpener folders(walk_.folder_descriptors);
    // The watch comes before the listing: a change made while the folder is read is seen.
    if (options_.watcher != nullptr)
        options_.watcher->Watch("");
    std::unique_ptr<walk::WalkFolder> start = walker.ListStart(folders);
    if (!start) {
        *why_not = "cannot list " + options_.root;
        return nullptr;
    }
    if (walk_.skip_filtered)
        index_->record.rule_sources = rule_sources(options_.root, {});
    std::vector<Level> stack;
    RecordFolder(*start, RecordedFolder::kNone, FolderIdentity(folders, *start));
    EnterFolder(std::move(start), "", 0, &stack, folders);
    while (!stack.empty()) {
        if (!running_.load(std::memory_order_relaxed)) {
            *why_not = "stopped";
            return nullptr;
        }
        if (table_.Bytes() + index_->Bytes() > options_.memory_cap) {
            *why_not = "the tree takes more than the index's memory cap";
            return nullptr;
        }
        Level& level = stack.back();
        if (level.next == level.folder->count) {
            stack.pop_back();
            continue;
        }
        const uint32_t entry = level.first_entry + static_cast<uint32_t>(level.next);
        walk::WalkItem& item = level.folder->items[level.next++];
        walk::WalkFolder* folder = level.folder.get();
        const std::string path = join(level.path, folder->NameOf(item));
        if (!item.is_folder) {
            index_->record.entries[entry].target = IndexFile(folders, *folder, item, path);
            continue;
        }
        if (options_.watcher != nullptr)
            options_.watcher->Watch(path);
        std::unique_ptr<walk::WalkFolder> listed = walker.ListFolder(item, folders);
        const uint32_t number =
            RecordFolder(*listed, level.number, FolderIdentity(folders, *listed));
        index_->record.entries[entry].target = number;
        if (listed->opened)
            EnterFolder(std::move(listed), path, number, &stack, folders);
    }
    RecordRuleSources();
    table_.Encode(static_cast<uint32_t>(index_->blocks.size()), index_.get());
    index_->Seal();
    return std::move(index_);
}

uint32_t Builder::IndexFile(walk::FolderOpener& folders, const walk::WalkFolder& folder,
                            const walk::WalkItem& item, const std::string& path)
{
    walk::FileToScan file;
    file.folder_fd = folders.Descriptor(folder);
    file.name = folder.NameOf(item);
    file.known_kind = DTTOIF(item.type);
    std::string full;
    if (file.folder_fd < 0) {
        full = walk::folder_path(folder);
        walk::append_component(&full, file.name);
        file.name = full.c_str();
    }
    struct stat before;
    const int fd = walk::open_regular_file(file, &before);
    if (fd < 0)
        return RecordedEntry::kNone;  // no file to read, or unreadable: left out, a scan looks
    const auto size = static_cast<uint64_t>(before.st_size);
    const auto number = static_cast<uint32_t>(index_->files.size());
    IndexedFile indexed;
    indexed.path = path;
    indexed.identity = FileIdentity::Of(before);
    indexed.first_block = static_cast<uint32_t>(index_->blocks.size());
    source::FdSource raw(fd, size > 0 ? size : source::FdSource::kUnknownSize);
    // Read as the scanner reads it, so that the index holds the text a search sees.
    source::TextFileSource text(raw, options_.skip_filtered);
    bool covered = ReadBlocks(text, number);
    struct stat after;
    covered = covered && fstat(fd, &after) == 0 && FileIdentity::Of(after) == indexed.identity;
    close(fd);
    // A late NUL ends the text where the searcher's reads put their block edge: the index cannot
    // tell where that is, so such a file is scanned.
    if (text.binary() && !text.skipped_whole())
        covered = false;
    indexed.skipped_binary = text.skipped_whole();
    indexed.block_count = static_cast<uint32_t>(index_->blocks.size()) - indexed.first_block;
    indexed.covered = covered;
    indexed.via_link = item.type == DT_LNK;
    index_->files.push_back(std::move(indexed));
    return number;
}

bool Builder::ReadBlocks(source::ByteSource& source, uint32_t file)
{
    uint64_t offset = 0;
    int64_t line = 1;
    size_t in_block = 0;  // bytes of the current block so far; 0 before its first
    uint32_t key = 0;
    uint32_t block = 0;
    for (;;) {
        const ssize_t got = source.Read(buffer_.data(), buffer_.size());
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (ssize_t i = 0; i < got; ++i) {
            const auto c = static_cast<unsigned char>(buffer_[static_cast<size_t>(i)]);
            if (in_block == 0) {
                block = static_cast<uint32_t>(index_->blocks.size());
                index_->blocks.push_back({file, offset, line});
                key = 0;
            }
            key = ((key << 8) | fold_byte(c)) & (kTrigramSpace - 1);
            if (++in_block >= 3)
                table_.Add(key, block);
            ++offset;
            if (c == '\n') {
                ++line;
                if (in_block >= kBlockBytes)
                    in_block = 0;
            }
        }
        index_->covered_bytes += static_cast<uint64_t>(got);
    }
}

}  // namespace

std::unique_ptr<TreeIndex> build_index(const BuildOptions& options,
                                       const std::atomic<bool>& running, std::string* why_not)
{
    Builder builder(options, running);
    return builder.Run(why_not);
}

}  // namespace trovex::index
