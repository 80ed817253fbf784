#include "results/MatchList.h"

#include <sys/mman.h>

#include <atomic>
#include <charconv>
#include <cstring>
#include <new>
#include <string>

#include "platform/memory/Discard.h"
#include "platform/memory/LeakChecker.h"
#include "platform/storage/BPath.h"
#include "results/TextBudget.h"

namespace {

// Entries come in chunks of this many, each taken straight from the system so that freeing a
// search's entries gives their memory back at once.
constexpr int32_t kChunkEntries = 4096;
constexpr int32_t kMaxChunks = (kMatchListCapacity + kChunkEntries - 1) / kChunkEntries;
constexpr size_t kChunkBytes = sizeof(MatchEntry) * kChunkEntries;
// A million rows are kept: an entry is its row item and no more.
static_assert(sizeof(MatchEntry) == sizeof(BStringItem));

// A chunk's entries hold the only reference to a file row's own text (TextArena::CreateFor,
// taken from the allocator). The leak checker does not look inside memory mapped straight from
// the system, so under it every chunk is declared a place that holds references; otherwise the
// texts of rows still alive at exit (a list being freed on the background thread) would be
// reported as lost.
MatchEntry* MapChunk()
{
    void* memory =
        mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
#if defined(TROVEX_LEAK_CHECKED)
    __lsan_register_root_region(memory, kChunkBytes);
#endif
    return static_cast<MatchEntry*>(memory);
}

void UnmapChunk(MatchEntry* chunk)
{
#if defined(TROVEX_LEAK_CHECKED)
    __lsan_unregister_root_region(chunk, kChunkBytes);
#endif
    munmap(chunk, kChunkBytes);
}

// The file stamps come in chunks of this many, taken as needed.
constexpr int32_t kChunkStamps = 1024;
constexpr int32_t kMaxStampChunks = (kMatchListCapacity + kChunkStamps - 1) / kChunkStamps;

// One file row's stamp, by the index of its entry.
struct IndexedStamp {
    int32_t index;
    trovex::source::FileStamp stamp;
};

// How many entries the list may hold, and how many bytes their texts. Written only while no
// search runs.
int32_t list_limit = kMatchListCapacity;
size_t text_budget = kTextBudget;

}  // namespace

// One search's entries and texts.
struct MatchList::Search {
    Search() : arena(TextArena::Create()) {}
    ~Search()
    {
        for (int32_t i = count.load(std::memory_order_relaxed); i > 0; --i)
            At(i - 1)->~MatchEntry();
        for (MatchEntry* chunk : chunks) {
            if (chunk != nullptr)
                UnmapChunk(chunk);
        }
        for (IndexedStamp* chunk : stamp_chunks)
            delete[] chunk;
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    MatchEntry* At(int32_t index) const
    {
        return chunks[index / kChunkEntries] + index % kChunkEntries;
    }

    // Where the next entry goes; null when no memory is left.
    void* NextSlot()
    {
        const int32_t index = count.load(std::memory_order_relaxed);
        MatchEntry*& chunk = chunks[index / kChunkEntries];
        if (chunk == nullptr) {
            chunk = MapChunk();
            if (chunk == nullptr)
                return nullptr;
        }
        return chunk + index % kChunkEntries;
    }

    TextArenaRef arena;
    // A fixed table, so that readers never see it move. Search thread; read by others only
    // below `count`.
    MatchEntry* chunks[kMaxChunks] = {};
    // Entries in use. Written by the search thread after the entry is complete.
    std::atomic<int32_t> count{0};

    IndexedStamp& StampAt(int32_t i) const
    {
        return stamp_chunks[i / kChunkStamps][i % kChunkStamps];
    }
    // The file stamps, in the order of their entries' indexes, as `chunks` and `count` are.
    IndexedStamp* stamp_chunks[kMaxStampChunks] = {};
    std::atomic<int32_t> stamp_count{0};
};

MatchList match_list;
int32_t num_items_in_list = 0;

MatchList::MatchList() = default;

MatchList::~MatchList() = default;

MatchEntry* MatchList::operator[](int32_t index) const
{
    if (!search_ || index < 0 || index >= search_->count.load(std::memory_order_acquire))
        return nullptr;
    return search_->At(index);
}

namespace {

// What a hit row shows before its line: the line number right-aligned in at least four columns
// and three spaces, written into `buffer`. Made by hand: it is made for every hit row, and
// snprintf's parsing of its format cost more than the rest of the row's text.
std::string_view hit_label_prefix(int64_t line_number, char (&buffer)[32])
{
    constexpr size_t kColumns = 4;
    char digits[24];
    const size_t length = static_cast<size_t>(
        std::to_chars(digits, digits + sizeof digits, line_number).ptr - digits);
    const size_t pad = length < kColumns ? kColumns - length : 0;
    memset(buffer, ' ', pad);
    memcpy(buffer + pad, digits, length);
    memcpy(buffer + pad + length, "   ", 3);
    return std::string_view(buffer, pad + length + 3);
}

}  // namespace

std::string compose_hit_label(int64_t line_number, const char* line)
{
    char number[32];
    std::string label(hit_label_prefix(line_number, number));
    label.append(line);
    return label;
}

bool add_to_list(const char* text, int64_t line_number, bool is_file)
{
    if (text == nullptr)
        return false;
    return add_to_list(std::string_view(text), line_number, is_file, 0, 0);
}

bool MatchList::Append(std::string_view text, int64_t line_number, bool is_file, bool stays,
                       size_t mark_offset, size_t mark_length)
{
    // A hit's line is kept whole, NULs and all: its text is length-delimited from here on. A
    // path cannot hold a NUL.
    if (text.empty() || match_list_full() || (is_file && text.find('\0') != text.npos))
        return false;

    // Row texts are built with std::string, whose allocation failure throws; it must not leave
    // this function, so a failure anywhere below appends nothing and reports false.
    try {
        if (!match_list.search_)
            match_list.search_ = std::make_unique<MatchList::Search>();
        MatchList::Search& search = *match_list.search_;
        if (!search.arena)
            return false;
        void* slot = search.NextSlot();
        if (slot == nullptr)
            return false;

        const RowText* label = nullptr;
        if (is_file) {
            // A file row shows the path as the path object gives it back; that is the text
            // itself for the absolute, normal paths a walk produces. Unless the row is known to
            // stay, its text is stored alone, so that a file row dropped again (a file without
            // hits) takes its text with it.
            const std::string path(text);
            BPath normal(path.c_str(), nullptr, false);
            const char* shown = normal.Path() != nullptr ? normal.Path() : path.c_str();
            if (path == shown && !stays) {
                TextArenaRef own = TextArena::CreateFor(path, &label, kFileRowTag);
                if (label == nullptr)
                    return false;
                new (slot) MatchEntry(label, std::move(own));
            } else if (path == shown) {
                label = search.arena->Store({}, path, 0, 0, {}, kFileRowTag);
                if (label == nullptr)
                    return false;
                new (slot) MatchEntry(label);
            } else {
                // The entry keeps the text it was given, right after the row's own.
                label = search.arena->Store({}, shown, 0, 0, path, kFileRowTag | kGivenTextTag);
                if (label == nullptr)
                    return false;
                new (slot) MatchEntry(label);
            }
        } else {
            char number[32];
            const std::string_view prefix = hit_label_prefix(line_number, number);
            const size_t allowance =
                text_allowance(text_budget, search.arena->BytesStored(),
                               static_cast<int64_t>(list_limit) - num_items_in_list);
            // The header, the number, the NUL and what aligning the next text may cost.
            const size_t overhead = sizeof(RowText) + prefix.size() + 1 + alignof(RowText) - 1;
            const size_t limit = allowance > overhead ? allowance - overhead : 0;
            if (text.size() > limit) {
                size_t mark_at = 0;
                const std::string cut =
                    shorten_around(text, mark_offset, mark_length, limit, &mark_at);
                label = search.arena->Store(prefix, cut, prefix.size() + mark_at, mark_length);
            } else {
                label = search.arena->Store(prefix, text, prefix.size() + mark_offset, mark_length);
            }
            if (label == nullptr)
                return false;
            new (slot) MatchEntry(label);
        }
        // Complete before it is counted: a reader that sees the count sees the entry.
        search.count.store(num_items_in_list + 1, std::memory_order_release);
        ++num_items_in_list;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool add_to_list(std::string_view text, int64_t line_number, bool is_file, size_t mark_offset,
                 size_t mark_length)
{
    return MatchList::Append(text, line_number, is_file, false, mark_offset, mark_length);
}

bool add_file_with_hits_to_list(const char* path)
{
    return path != nullptr && MatchList::Append(path, 0, true, true, 0, 0);
}

void stamp_file_row(int32_t index, const trovex::source::FileStamp& stamp)
{
    if (index < 0 || index >= num_items_in_list || !match_list.search_)
        return;
    MatchList::Search& search = *match_list.search_;
    const int32_t at = search.stamp_count.load(std::memory_order_relaxed);
    IndexedStamp*& chunk = search.stamp_chunks[at / kChunkStamps];
    if (chunk == nullptr)
        chunk = new (std::nothrow) IndexedStamp[kChunkStamps];
    if (chunk == nullptr)
        return;  // the file then counts as changed since the search
    if (at > 0 && search.StampAt(at - 1).index >= index)
        return;
    chunk[at % kChunkStamps] = {index, stamp};
    search.stamp_count.store(at + 1, std::memory_order_release);
}

trovex::source::FileStamp match_list_file_stamp(int32_t index)
{
    const MatchList::Search* search = match_list.search_.get();
    if (search == nullptr)
        return {};
    // The last stamp whose entry's index is at most `index`.
    int32_t low = 0;
    int32_t high = search->stamp_count.load(std::memory_order_acquire);
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (search->StampAt(middle).index <= index)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0 || search->StampAt(low - 1).index != index)
        return {};
    return search->StampAt(low - 1).stamp;
}

void remove_last_list_item()
{
    if (num_items_in_list < 1 || !match_list.search_)
        return;
    MatchList::Search& search = *match_list.search_;
    --num_items_in_list;
    // A file row that goes takes its stamp with it.
    const int32_t stamps = search.stamp_count.load(std::memory_order_relaxed);
    if (stamps > 0 && search.StampAt(stamps - 1).index == num_items_in_list)
        search.stamp_count.store(stamps - 1, std::memory_order_release);
    search.count.store(num_items_in_list, std::memory_order_release);
    search.At(num_items_in_list)->~MatchEntry();
}

void delete_list()
{
    num_items_in_list = 0;
    // A million entries take a while to free; that happens on the background thread.
    Discard(std::move(match_list.search_));
}

size_t match_list_text_bytes()
{
    return match_list.search_ && match_list.search_->arena
               ? match_list.search_->arena->BytesStored()
               : 0;
}

bool match_list_full()
{
    return num_items_in_list >= list_limit;
}

int32_t match_list_limit()
{
    return list_limit;
}

void set_match_list_text_budget(size_t bytes)
{
    text_budget = bytes == 0 ? kTextBudget : bytes;
}

void set_match_list_limit(int32_t limit)
{
    list_limit = (limit <= 0 || limit > kMatchListCapacity) ? kMatchListCapacity : limit;
}
