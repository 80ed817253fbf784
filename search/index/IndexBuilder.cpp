#include "search/index/IndexBuilder.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "search/index/BlockTrigrams.h"
#include "search/index/PostingAppender.h"
#include "search/index/RuleFileLooks.h"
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

// A while before now, by one step of the clock of the file system `root` is on
// (TreeIndex::settled_before_ns).
int64_t settled_before(const std::string& root)
{
    struct statfs fs {};
    const int64_t step = statfs(root.c_str(), &fs) == 0 && fs.f_type == MSDOS_SUPER_MAGIC
                             ? kFatClockStepNs
                             : kClockStepNs;
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec - step;
}

class Builder {
  public:
    Builder(const BuildOptions& options, const std::atomic<bool>& running)
        : options_(options), running_(running), appender_(options.append_on_own_thread)
    {
        walk_.start_path = options.root;
        walk_.subdirectories = true;
        walk_.skip_filtered = options.skip_filtered;
        index_ = std::make_unique<TreeIndex>();
        index_->root = options.root;
        index_->skip_filtered = options.skip_filtered;
        if (options.skip_filtered)
            rule_files_ = std::make_unique<RuleFileLooks>(options.root);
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
    // The rule files from outside the watches, those of the folders with a `.git` included, and
    // those inside the tree. A change to any since it was first looked at leaves the record
    // empty: it is not replayed.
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
    // Where the cutting of one file's text into blocks stands.
    struct Cut {
        uint32_t file = 0;
        uint64_t offset = 0;  // of the next byte
        int64_t line = 1;     // that the next byte is on
        size_t in_block = 0;  // bytes of the current block so far; 0 before its first
        uint32_t key = 0;     // the trigram that ends with the last byte
        uint32_t block = 0;   // the current block's number
    };

    // Reads `source` into blocks of the file numbered `file`; false on a read error.
    bool ReadBlocks(source::ByteSource& source, uint32_t file);
    // Cuts the next bytes of a file into blocks and adds their trigrams.
    void CutBlocks(std::string_view text, Cut* cut);

    const BuildOptions& options_;
    const std::atomic<bool>& running_;
    walk::WalkOptions walk_;
    std::unique_ptr<TreeIndex> index_;
    PostingAppender appender_;
    BlockTrigrams trigrams_{&appender_};
    uint64_t path_bytes_ = 0;                    // the sum of the index's PathBytes and FolderBytes
    std::unique_ptr<RuleFileLooks> rule_files_;  // when filtered entries are skipped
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
    path_bytes_ += TreeIndex::FolderBytes(index_->folders.back());
    const uint32_t first_entry = index_->record.folders[number].first_entry;
    stack->push_back({std::move(folder), std::move(path), 0, number, first_entry});
}

void Builder::RecordRuleSources()
{
    WalkRecord& record = index_->record;
    if (!walk_.skip_filtered)
        return;
    if (!rule_files_->Finish(&record.rule_files)) {
        record = WalkRecord();
        return;
    }
    if (record.git_folders.empty())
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
    // Looked at before the listing reads them, as the rule files below are.
    if (walk_.skip_filtered)
        index_->record.rule_sources = rule_sources(options_.root, {});
    std::unique_ptr<walk::WalkFolder> start = walker.ListStart(folders);
    if (!start) {
        *why_not = "cannot list " + options_.root;
        return nullptr;
    }
    std::vector<Level> stack;
    RecordFolder(*start, RecordedFolder::kNone, FolderIdentity(folders, *start));
    EnterFolder(std::move(start), "", 0, &stack, folders);
    while (!stack.empty()) {
        if (!running_.load(std::memory_order_relaxed)) {
            *why_not = "stopped";
            return nullptr;
        }
        if (appender_.Bytes() + trigrams_.Bytes() + index_->ArrayBytes() + path_bytes_ >
            options_.memory_cap) {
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
        if (rule_files_)
            rule_files_->BeforeListing(static_cast<uint32_t>(index_->record.folders.size()), path);
        std::unique_ptr<walk::WalkFolder> listed = walker.ListFolder(item, folders);
        const uint32_t number =
            RecordFolder(*listed, level.number, FolderIdentity(folders, *listed));
        index_->record.entries[entry].target = number;
        if (listed->opened)
            EnterFolder(std::move(listed), path, number, &stack, folders);
    }
    RecordRuleSources();
    trigrams_.Flush();
    appender_.Finish(static_cast<uint32_t>(index_->blocks.size()), index_.get());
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
    // Read as the scanner reads it, so that the index holds the text a search sees. A file past
    // the largest indexed is not read at all: a search reads it whole, as it would anyway.
    source::TextFileSource text(raw, options_.skip_filtered);
    bool covered = size <= kLargestIndexedFile && ReadBlocks(text, number);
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
    indexed.text_is_bytes = !text.utf16();
    index_->files.push_back(std::move(indexed));
    path_bytes_ += TreeIndex::PathBytes(index_->files.back().path);
    return number;
}

bool Builder::ReadBlocks(source::ByteSource& source, uint32_t file)
{
    Cut cut;
    cut.file = file;
    ssize_t got = 0;
    // The stop is looked at between reads too: one large file is seconds of reading.
    while (running_.load(std::memory_order_relaxed) &&
           (got = source.Read(buffer_.data(), buffer_.size())) > 0) {
        CutBlocks(std::string_view(buffer_.data(), static_cast<size_t>(got)), &cut);
        index_->covered_bytes += static_cast<uint64_t>(got);
    }
    if (cut.offset > 0)
        trigrams_.EndBlock(cut.block);
    return got == 0 && running_.load(std::memory_order_relaxed);
}

void Builder::CutBlocks(std::string_view text, Cut* cut)
{
    size_t at = 0;
    while (at < text.size()) {
        if (cut->in_block == 0) {
            if (cut->offset > 0)
                trigrams_.EndBlock(cut->block);
            cut->block = static_cast<uint32_t>(index_->blocks.size());
            index_->blocks.push_back({cut->file, cut->offset, cut->line});
            cut->key = 0;
        }
        // The block ends at the first line end once it is kBlockBytes long: the bytes up to its
        // kBlockBytes-th, or to that line end, are all its own.
        size_t end = text.size();
        if (cut->in_block < kBlockBytes) {
            end = std::min(end, at + (kBlockBytes - cut->in_block));
        } else if (const size_t newline = text.find('\n', at); newline != std::string_view::npos) {
            end = newline + 1;
        }
        const std::string_view run = text.substr(at, end - at);
        cut->key = trigrams_.AddRun(run, cut->key, cut->in_block);
        cut->in_block += run.size();
        cut->offset += run.size();
        cut->line += std::count(run.begin(), run.end(), '\n');
        if (cut->in_block >= kBlockBytes && run.back() == '\n')
            cut->in_block = 0;
        at = end;
    }
}

}  // namespace

std::unique_ptr<TreeIndex> build_index(const BuildOptions& options,
                                       const std::atomic<bool>& running, std::string* why_not)
{
    // Taken before the builder's tables are made, which takes a while: the earlier, the more
    // identities count as unsettled, never fewer than should.
    const int64_t settled = settled_before(options.root);
    Builder builder(options, running);
    std::unique_ptr<TreeIndex> index = builder.Run(why_not);
    if (index)
        index->settled_before_ns = settled;
    return index;
}

}  // namespace trovex::index
