/*
 * Runs a literal search over text held in memory and keeps the hits as plain values that tests can
 * compare and print. SearchText builds a fresh searcher, source and collector on each call; the
 * searcher hands its hits to the collector through OnHit, and the copies come back in the order
 * they were reported.
 */
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "search/match/HitSink.h"
#include "search/match/LiteralSearcher.h"
#include "search/source/MemorySource.h"

// A hit copied out of the callback, comparable in test expectations.
struct CollectedHit {
    int64_t line;
    std::string text;
    size_t column;
    // Offset of the occurrence within text. It equals column for an uncut line and differs once
    // text is an excerpt with its front cut off.
    size_t text_column;

    bool operator==(const CollectedHit& other) const
    {
        return std::tie(line, text, column, text_column) ==
               std::tie(other.line, other.text, other.column, other.text_column);
    }
};

inline std::ostream& operator<<(std::ostream& out, const CollectedHit& hit)
{
    out << "{line " << hit.line << ", column " << hit.column << ", text_column " << hit.text_column
        << ", text '";
    for (char c : hit.text.substr(0, 80)) {
        if (c >= 0x20 && c < 0x7f) {
            out << c;
        } else {
            // Where char is signed, 0xC3 would widen to ffffffc3; the mask leaves c3. The stream
            // goes back to decimal for the byte count below.
            out << "\\x" << std::hex << (static_cast<unsigned>(c) & 0xff) << std::dec;
        }
    }
    return out << (hit.text.size() > 80 ? "...'" : "'") << " (" << hit.text.size() << " bytes)}";
}

class HitCollector : public trovex::match::HitSink {
  public:
    void OnHit(const trovex::match::TextHit& hit) override
    {
        hits.push_back({hit.line_number, std::string(hit.text), hit.column, hit.text_column});
    }

    std::vector<CollectedHit> hits;
};

// Searches text for needle with the given block and read sizes (0 = no limit on reads).
inline std::vector<CollectedHit> SearchText(std::string_view text, std::string_view needle,
                                            bool ignore_case, size_t block_size, size_t max_chunk,
                                            bool* found = nullptr, bool whole_word = false)
{
    trovex::match::LiteralSearcher searcher(needle, ignore_case, block_size, whole_word);
    trovex::source::MemorySource source(text, max_chunk);
    HitCollector collector;
    bool any = searcher.Search(source, collector).found;
    if (found != nullptr) {
        *found = any;
    }
    return collector.hits;
}
