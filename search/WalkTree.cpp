/*
 * Collects and joins the hits of scanned files, transfers packed hits between owners and rebuilds
 * full paths from the folder tree. Unpacked hits refer to one shared text by offset, so text and
 * offsets must change together.
 */
#include "search/WalkTree.h"

#include <algorithm>
#include <cstring>

void FileHits::Add(int64_t line_number, std::string_view line, size_t mark_offset,
                   size_t mark_length)
{
    // Must come before the append: the text's size now is where this line will start.
    hits.push_back({line_number, text.size(), line.size(), mark_offset, mark_length});
    text.append(line);
}

void FileHits::Append(FileHits& more)
{
    if (hits.empty()) {
        hits.swap(more.hits);
        text.swap(more.text);
        return;
    }
    const size_t shift = text.size();
    // With 10 bytes of text already here, an offset of 3 in `more` becomes 13.
    for (Hit hit : more.hits) {
        hit.offset += shift;
        hits.push_back(hit);
    }
    text.append(more.text);
    more.hits.clear();
    more.text.clear();
}

PackedHits& PackedHits::operator=(PackedHits&& other) noexcept
{
    // Without this check, moving an object onto itself would release its block and lose its hits.
    if (this != &other) {
        Reset();
        block = other.block;
        begin = other.begin;
        bytes = other.bytes;
        count = other.count;
        other.block = nullptr;
        other.begin = nullptr;
        other.bytes = 0;
        other.count = 0;
    }
    return *this;
}

void PackedHits::Reset()
{
    if (block != nullptr)
        HitBlocks::Release(block);
    block = nullptr;
    begin = nullptr;
    bytes = 0;
    count = 0;
}

void append_component(std::string* directory, const char* name)
{
    if (directory->empty() || directory->back() != '/')
        directory->push_back('/');
    directory->append(name);
}

std::string folder_path(const WalkFolder& folder)
{
    std::vector<const char*> names;
    const WalkFolder* at = &folder;
    for (; at->parent != nullptr; at = at->parent)
        names.push_back(at->parent->NameOf(*at->item));
    std::string path = at->start_path;
    // The names were gathered from the innermost folder upwards, so they are joined in reverse.
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        append_component(&path, *name);
    return path;
}
