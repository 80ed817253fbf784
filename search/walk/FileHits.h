#pragma once
// Threads: filled by the one thread that scans the file; handed on whole after that.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/source/FileStamp.h"

namespace trovex::walk {

// The hits of one file, in order, with the text each row shows, and the version of the file they
// were found in.
struct FileHits {
    struct Hit {
        int64_t line_number;
        size_t offset;  // of the text in `text`
        size_t length;
        size_t mark_offset;  // of the occurrence in the hit's text
        size_t mark_length;  // of the occurrence
    };
    std::vector<Hit> hits;
    std::string text;
    source::FileStamp stamp;

    // What the hits hold in memory, as counted against the look-ahead cap: what is allocated, not
    // what is used, since both vectors grow by doubling and a cleared one keeps its block.
    // An empty string's own capacity lives inside it, so a new FileHits counts 0.
    size_t Bytes() const
    {
        return text.capacity() - std::string().capacity() + hits.capacity() * sizeof(Hit);
    }
    void Add(int64_t line_number, std::string_view line, size_t mark_offset, size_t mark_length);
    // Moves the hits of `more` after these, and takes its stamp; `more` is left without hits.
    void Append(FileHits& more);
    std::string_view TextOf(const Hit& hit) const { return {text.data() + hit.offset, hit.length}; }
};

}  // namespace trovex::walk
