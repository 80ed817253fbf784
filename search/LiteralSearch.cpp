/*
 * Keeps the settings of a literal search and builds a separate TextSearcher from them on each
 * NewSearcher call; a block size of 0 becomes the default at construction.
 */
#include "search/LiteralSearch.h"

#include <new>

#include "search/TextSearcher.h"

LiteralSearch::LiteralSearch(std::string_view needle, bool ignore_case, size_t block_size,
                             bool whole_word)
    : needle_(needle), ignore_case_(ignore_case), whole_word_(whole_word),
      block_size_(block_size != 0 ? block_size : TextSearcher::kDefaultBlockSize)
{
}

std::unique_ptr<FileSearcher> LiteralSearch::NewSearcher() const
{
    // A failed allocation yields a null pointer instead of an exception.
    return std::unique_ptr<FileSearcher>(
        new (std::nothrow) TextSearcher(needle_, ignore_case_, block_size_, whole_word_));
}
