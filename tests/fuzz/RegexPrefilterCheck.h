#pragma once

#include <cstddef>
#include <string_view>

// The regex half of the matching core's fuzz target: pattern compiled as a regular expression
// (when it is one) must give the same rows with the prefilter as with the engine alone, in the
// given read plan and in the default one. Aborts, saying what differs, when they do not.
void CheckRegexPrefilter(std::string_view pattern, std::string_view text, bool ignore_case,
                         bool whole_word, size_t block_size, size_t max_chunk);
