/*
 * Holds a literal's text and options and builds a separate searcher from them on each call, so no
 * search state is shared.
 */
#include "search/match/LiteralMatcher.h"

#include <new>

#include "search/match/LiteralSearcher.h"

namespace trovex::match {

// A block size of 0 is replaced here because LiteralSearcher would only raise it to 1 and read
// byte by byte.
LiteralMatcher::LiteralMatcher(std::string_view needle, bool ignore_case, size_t block_size,
                               bool whole_word)
    : needle_(needle), ignore_case_(ignore_case), whole_word_(whole_word),
      block_size_(block_size != 0 ? block_size : LiteralSearcher::kDefaultBlockSize)
{
}

std::unique_ptr<FileSearcher> LiteralMatcher::NewSearcher() const
{
    return std::unique_ptr<FileSearcher>(
        new (std::nothrow) LiteralSearcher(needle_, ignore_case_, block_size_, whole_word_));
}

}  // namespace trovex::match
