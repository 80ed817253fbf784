#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "search/match/Matcher.h"

namespace trovex::match {

// The literal search: a byte string, with ASCII case folding and whole words on request, found
// by LiteralSearcher.
// Immutable once built; shared by the threads of a search.
class LiteralMatcher : public Matcher {
  public:
    // block_size as for LiteralSearcher; anything but tests keeps the default (0).
    LiteralMatcher(std::string_view needle, bool ignore_case, size_t block_size = 0,
                   bool whole_word = false);

    std::unique_ptr<FileSearcher> NewSearcher() const override;

    std::string_view needle() const { return needle_; }
    bool ignore_case() const { return ignore_case_; }
    bool whole_word() const { return whole_word_; }

  private:
    std::string needle_;
    bool ignore_case_;
    bool whole_word_;
    size_t block_size_;
};

}  // namespace trovex::match
