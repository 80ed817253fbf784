/*
 * Keeps the text of a file's rows in one string that the hits point into by offset, so it may move
 * as it grows.
 */
#include "search/walk/FileHits.h"

namespace trovex::walk {

void FileHits::Add(int64_t line_number, std::string_view line, size_t mark_offset,
                   size_t mark_length)
{
    hits.push_back({line_number, text.size(), line.size(), mark_offset, mark_length});
    text.append(line);
}

void FileHits::Append(FileHits& more)
{
    if (more.stamp.taken())
        stamp = more.stamp;
    if (hits.empty()) {
        hits.swap(more.hits);
        text.swap(more.text);
        return;
    }
    // With 10 bytes already here, a hit at offset 3 of `more` moves to 13.
    const size_t shift = text.size();
    for (Hit hit : more.hits) {
        hit.offset += shift;
        hits.push_back(hit);
    }
    text.append(more.text);
    more.hits.clear();
    more.text.clear();
}

}  // namespace trovex::walk
