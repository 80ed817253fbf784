#include "search/index/IndexCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <future>
#include <new>
#include <string_view>
#include <thread>
#include <type_traits>

namespace trovex::index {

namespace {

constexpr char kMagic[8] = {'T', 'R', 'V', 'X', 'I', 'D', 'X', '\n'};
constexpr uint32_t kVersion = 4;

uint64_t fnv1a(std::string_view text)
{
    uint64_t hash = 1469598103934665603ull;
    for (char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

// A checksum of `bytes`, in eight independent lanes of eight bytes so that the multiplies overlap:
// cheap enough to run over a whole index at load.
uint64_t checksum(std::string_view bytes)
{
    constexpr int kLanes = 8;
    constexpr uint64_t kPrime = 0x9E3779B97F4A7C15ull;
    uint64_t lanes[kLanes];
    for (int lane = 0; lane < kLanes; ++lane)
        lanes[lane] = 0x27D4EB2F165667C5ull * static_cast<uint64_t>(lane + 1);
    size_t at = 0;
    for (; at + 8 * kLanes <= bytes.size(); at += 8 * kLanes) {
        for (int lane = 0; lane < kLanes; ++lane) {
            uint64_t word;
            memcpy(&word, bytes.data() + at + 8 * lane, 8);
            const uint64_t mixed = (lanes[lane] ^ word) * kPrime;
            lanes[lane] = (mixed << 31) | (mixed >> 33);
        }
    }
    uint64_t sum = bytes.size();
    for (const uint64_t lane : lanes)
        sum = (sum ^ lane) * 0x100000001B3ull + (sum >> 29);
    for (; at < bytes.size(); ++at)
        sum = (sum ^ static_cast<unsigned char>(bytes[at])) * 0x100000001B3ull;
    return sum;
}

class Writer {
  public:
    template <typename T>
    void Put(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        out.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void PutString(std::string_view text)
    {
        Put(static_cast<uint64_t>(text.size()));
        out.append(text);
    }
    template <typename T>
    void PutArray(const std::vector<T>& values)
    {
        Put(static_cast<uint64_t>(values.size()));
        if (!values.empty())  // an empty vector's data() may be null
            out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
    }
    std::string out;
};

class Reader {
  public:
    explicit Reader(std::string_view in) : in_(in) {}
    template <typename T>
    bool Get(T* value)
    {
        if (in_.size() - at_ < sizeof(T))
            return false;
        memcpy(value, in_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool GetString(std::string* text)
    {
        uint64_t size;
        if (!Get(&size) || in_.size() - at_ < size)
            return false;
        text->assign(in_.data() + at_, size);
        at_ += size;
        return true;
    }
    template <typename T>
    bool GetArray(std::vector<T>* values)
    {
        uint64_t count;
        if (!Get(&count) || (in_.size() - at_) / sizeof(T) < count)
            return false;
        values->resize(count);
        if (count > 0)  // an empty vector's data() may be null, which memcpy must not get
            memcpy(values->data(), in_.data() + at_, count * sizeof(T));
        at_ += count * sizeof(T);
        return true;
    }
    // A view of the next string where it lies, for as long as the bytes read from live.
    bool GetView(std::string_view* text)
    {
        uint64_t size;
        if (!Get(&size) || in_.size() - at_ < size)
            return false;
        *text = in_.substr(at_, size);
        at_ += size;
        return true;
    }
    bool AtEnd() const { return at_ == in_.size(); }
    // Whether `count` items of at least `least` bytes each may still follow: a count past that
    // is damage, and is not to be allocated for.
    bool MayHold(uint64_t count, size_t least) const { return count <= (in_.size() - at_) / least; }

  private:
    std::string_view in_;
    size_t at_ = 0;
};

struct FileRecord {
    FileIdentity identity;
    uint32_t first_block;
    uint32_t block_count;
    uint8_t flags;  // 1 skipped as binary, 2 covered, 4 through a link, 8 text is bytes
};

// `identity` as the cache keeps it: none that any file has (all zero) when it is unsettled
// (TreeIndex::settled_before_ns), so that a start looks at what it stands for afresh.
FileIdentity vouched(const FileIdentity& identity, int64_t settled_before_ns)
{
    return identity.ctime_ns >= settled_before_ns ? FileIdentity{} : identity;
}

// A list of identities, or of records that hold one in `field`, as the cache keeps it.
std::vector<FileIdentity> vouched(std::vector<FileIdentity> identities, int64_t settled_before_ns)
{
    for (FileIdentity& identity : identities)
        identity = vouched(identity, settled_before_ns);
    return identities;
}

template <typename Item>
std::vector<Item> vouched(std::vector<Item> items, FileIdentity Item::*field,
                          int64_t settled_before_ns)
{
    for (Item& item : items)
        item.*field = vouched(item.*field, settled_before_ns);
    return items;
}

std::string encode(const TreeIndex& index)
{
    const int64_t settled = index.settled_before_ns;
    Writer body;
    body.PutString(index.root);
    body.Put(static_cast<uint8_t>(index.skip_filtered));
    body.Put(index.covered_bytes);
    // The folders first: a reader may watch them while it checks and decodes the rest.
    body.Put(static_cast<uint64_t>(index.folders.size()));
    for (const std::string& folder : index.folders)
        body.PutString(folder);
    body.Put(static_cast<uint64_t>(index.files.size()));
    for (const IndexedFile& file : index.files) {
        body.PutString(file.path);
        const uint8_t flags =
            static_cast<uint8_t>((file.skipped_binary ? 1 : 0) | (file.covered ? 2 : 0) |
                                 (file.via_link ? 4 : 0) | (file.text_is_bytes ? 8 : 0));
        body.Put(
            FileRecord{vouched(file.identity, settled), file.first_block, file.block_count, flags});
    }
    body.PutArray(index.blocks);
    body.PutArray(index.trigrams);
    body.PutArray(index.offsets);
    body.PutString(index.Postings());
    const WalkRecord& record = index.record;
    body.PutArray(vouched(record.folders, &RecordedFolder::identity, settled));
    body.PutArray(record.entries);
    body.PutString(record.names);
    body.PutArray(vouched(record.rule_sources, settled));
    body.Put(static_cast<uint64_t>(record.git_folders.size()));
    for (const std::string& folder : record.git_folders)
        body.PutString(folder);
    body.PutArray(vouched(record.rule_files, &RecordedRuleFile::identity, settled));
    return body.out;
}

// Whether the numbers of `index` hang together, so that no lookup strays out of its arrays.
bool consistent(const TreeIndex& index)
{
    if (index.offsets.size() != index.trigrams.size() + 1 ||
        index.offsets.back() != index.Postings().size())
        return false;
    for (size_t i = 0; i + 1 < index.offsets.size(); ++i) {
        if (index.offsets[i] > index.offsets[i + 1] ||
            (i + 1 < index.trigrams.size() && index.trigrams[i] >= index.trigrams[i + 1]))
            return false;
    }
    for (const IndexedFile& file : index.files) {
        if (uint64_t{file.first_block} + file.block_count > index.blocks.size())
            return false;
    }
    for (const IndexedBlock& block : index.blocks) {
        if (block.file >= index.files.size())
            return false;
    }
    return true;
}

// The head of the body: the tree, its mode and its folders.
bool decode_head(Reader& in, TreeIndex* index)
{
    uint8_t skip = 0;
    uint64_t count = 0;
    if (!in.GetString(&index->root) || !in.Get(&skip) || !in.Get(&index->covered_bytes) ||
        !in.Get(&count) || !in.MayHold(count, sizeof(uint64_t)))
        return false;
    index->skip_filtered = skip != 0;
    index->folders.resize(count);
    for (std::string& folder : index->folders) {
        if (!in.GetString(&folder))
            return false;
    }
    return true;
}

// The rest of the body, after its head.
bool decode_rest(Reader& in, TreeIndex* index)
{
    uint64_t count = 0;
    if (!in.Get(&count) || !in.MayHold(count, sizeof(uint64_t) + sizeof(FileRecord)))
        return false;
    index->files.resize(count);
    for (IndexedFile& file : index->files) {
        FileRecord record;
        if (!in.GetString(&file.path) || !in.Get(&record))
            return false;
        file.identity = record.identity;
        file.first_block = record.first_block;
        file.block_count = record.block_count;
        file.skipped_binary = (record.flags & 1) != 0;
        file.covered = (record.flags & 2) != 0;
        file.via_link = (record.flags & 4) != 0;
        file.text_is_bytes = (record.flags & 8) != 0;
    }
    if (!in.GetArray(&index->blocks) || !in.GetArray(&index->trigrams) ||
        !in.GetArray(&index->offsets) || !in.GetView(&index->mapped_postings))
        return false;
    WalkRecord& record = index->record;
    if (!in.GetArray(&record.folders) || !in.GetArray(&record.entries) ||
        !in.GetString(&record.names) || !in.GetArray(&record.rule_sources) || !in.Get(&count) ||
        !in.MayHold(count, sizeof(uint64_t)))
        return false;
    record.git_folders.resize(count);
    for (std::string& folder : record.git_folders) {
        if (!in.GetString(&folder))
            return false;
    }
    return in.GetArray(&record.rule_files) && in.AtEnd() && consistent(*index);
}

// Decodes `body` into `index` and seals it, and whether it is sound (its checksum is `sum`), the
// checksum worked out on a thread of its own meanwhile. Meanwhile too, when the file is of `root`
// and `skip_filtered`, `reading` runs on another: the folders as soon as they are read, the index
// once decoded.
bool read_body(std::string_view body, uint64_t sum, const std::string& root, bool skip_filtered,
               const CacheReading& reading, TreeIndex* index)
{
    Reader in(body);
    try {
        if (!decode_head(in, index))
            return false;
    } catch (const std::exception&) {  // short of memory, or a length no vector may have
        return false;
    }
    const bool hand_on = (reading.folders_read || reading.index_read) && index->root == root &&
                         index->skip_filtered == skip_filtered;
    std::promise<bool> decoded;
    std::future<bool> decoded_read = decoded.get_future();
    // Short of memory in either step, the index is not looked at: the reader then trusts none of
    // what the steps found.
    const auto hand_over = [&] {
        try {
            if (reading.folders_read)
                reading.folders_read(index->folders);
            if (decoded_read.get() && reading.index_read)
                reading.index_read(*index);
        } catch (const std::exception&) {
        }
    };
    // The checksum runs beside the decode, on a thread of its own when one is to be had.
    bool sum_matches = false;
    std::thread summing;
    try {
        summing = std::thread([&] { sum_matches = checksum(body) == sum; });
    } catch (const std::exception&) {
        // No thread to be had: it runs on this one once the rest is decoded.
    }
    std::thread meanwhile;
    if (hand_on) {
        try {
            meanwhile = std::thread(hand_over);
        } catch (const std::exception&) {
            // No thread to be had: it runs on this one once the rest is read.
        }
    }
    // Decoded before it is known sound: a damaged count may ask for more than memory holds.
    bool whole = false;
    try {
        whole = decode_rest(in, index);
        if (whole)
            index->SealLookingUpLater();
    } catch (const std::exception&) {  // the threads above are joined whatever happens here
        whole = false;
    }
    decoded.set_value(whole);
    if (summing.joinable())
        summing.join();
    else
        sum_matches = checksum(body) == sum;
    const bool sound = whole && sum_matches;
    if (meanwhile.joinable())
        meanwhile.join();
    else if (hand_on)
        hand_over();
    return sound;
}

bool write_whole(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t wrote = write(fd, bytes.data(), bytes.size());
        if (wrote <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}

}  // namespace

std::string default_cache_folder()
{
    const char* xdg = getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/trovex";
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.cache/trovex";
    return {};
}

std::string cache_file_for(const std::string& folder, const std::string& root, bool skip_filtered)
{
    char name[64];
    snprintf(name, sizeof name, "/index-%016llx%s.bin",
             static_cast<unsigned long long>(fnv1a(root)), skip_filtered ? "-text" : "");
    return folder + name;
}

bool save_index(const TreeIndex& index, const std::string& file)
{
    const size_t slash = file.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        // The cache folder's parents are made as well; one that exists is no error.
        for (size_t at = file.find('/', 1); at != std::string::npos && at <= slash;
             at = file.find('/', at + 1))
            mkdir(file.substr(0, at).c_str(), 0700);
    }
    const std::string body = encode(index);
    Writer head;
    head.out.append(kMagic, sizeof kMagic);
    head.Put(kVersion);
    head.Put(checksum(body));
    std::string temporary = file + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = write_whole(fd, head.out) && write_whole(fd, body) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::unique_ptr<TreeIndex> load_index(const std::string& file, const std::string& root,
                                      bool skip_filtered, const CacheReading& reading)
{
    std::shared_ptr<const MappedFile> mapping = MappedFile::Open(file);
    if (!mapping)
        return nullptr;
    const std::string_view bytes = mapping->bytes();
    constexpr size_t kHead = sizeof kMagic + sizeof(uint32_t) + sizeof(uint64_t);
    uint32_t version = 0;
    uint64_t sum = 0;
    if (bytes.size() >= kHead) {
        memcpy(&version, bytes.data() + sizeof kMagic, sizeof version);
        memcpy(&sum, bytes.data() + sizeof kMagic + sizeof version, sizeof sum);
    }
    if (bytes.size() < kHead || memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        fprintf(stderr, "trovex: the index cache %s is damaged; ignored\n", file.c_str());
        return nullptr;
    }
    if (version != kVersion) {
        fprintf(stderr, "trovex: the index cache %s is from another version; ignored\n",
                file.c_str());
        return nullptr;
    }
    auto index = std::make_unique<TreeIndex>();
    index->mapping = mapping;
    if (!read_body(bytes.substr(kHead), sum, root, skip_filtered, reading, index.get())) {
        fprintf(stderr, "trovex: the index cache %s is damaged; ignored\n", file.c_str());
        return nullptr;
    }
    if (index->root != root || index->skip_filtered != skip_filtered)
        return nullptr;  // another tree's whose name hashed alike
    return index;
}

}  // namespace trovex::index
