#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/match/LiteralFinder.h"
#include "search/match/LiteralSearcher.h"
#include "search/match/Matcher.h"

struct pcre2_real_code_8;

namespace trovex::match {

struct RegexOptions {
    // PCRE2's caseless matching: Unicode case folding where the text is UTF-8 (not only A-Z).
    bool ignore_case = false;
    // A match counts only where the characters on both sides of it are not ASCII word
    // characters, as grep -w decides.
    bool whole_word = false;
};

// Why a pattern did not compile: PCRE2's message, and the offset in the pattern where it saw
// the fault.
struct RegexError {
    std::string message;
    size_t offset = 0;
};

// What picks the lines the engine matches one by one.
enum class RegexPrefilter {
    kNone,  // every line: the reference the prefilters are tested against
    // A literal every match contains (RequiredLiteral), found by LiteralFinder, picks the lines;
    // without one, the engine itself, in multi-line mode over a block of lines, finds the next line
    // where a match starts (the same engine, so it reads the pattern as the line search does).
    kEngine,
};

// How a regex search reads and how hard the engine may try. The defaults are the program's;
// tests make the sizes small.
struct RegexLimits {
    size_t block_size = LiteralSearcher::kDefaultBlockSize;
    // Lines up to this long are matched whole. A longer one is matched window by window (see
    // RegexSearcher), so that memory stays bounded. At least kMaxShownLine + 1.
    size_t long_line = size_t{1} << 20;
    // Engine steps for one start position: the engine's own default, so that a line it can match
    // is not given up on. One start then takes some tens of milliseconds at most; the searcher
    // gives the engine few start positions a call (RegexSearcher), so a stop never waits longer.
    uint32_t match_limit = 10000000;
    uint32_t depth_limit = 10000;
    uint32_t heap_limit_kib = 8192;
    // Engine time one line may take, its windows together, before it counts as too complex:
    // only a line of many megabytes, or a pattern that costs much at each of its start
    // positions, comes near it.
    uint32_t line_budget_ms = 5000;
    RegexPrefilter prefilter = RegexPrefilter::kEngine;
    // The shortest required literal worth searching for instead of the engine's block scan.
    size_t min_literal = 2;
    // Counts every line read into MatchCounters::lines. Without it the lines that the prefilter
    // skips after a stream's last hit are never counted, which a search has no use for.
    bool count_lines = false;
};

// A regular expression search: PCRE2's syntax (as grep -P), JIT-compiled, matched within each
// line; a prefilter finds the lines worth matching where the pattern allows one.
//
// Lines are UTF-8 where they are valid: `.`, classes and caseless matching work on characters
// there, and invalid bytes match nothing but never stop a search (PCRE2_MATCH_INVALID_UTF).
// \w, \d, \s and \b are ASCII, as in grep -P; caseless matching folds all of Unicode.
// Immutable once compiled; shared by the threads of a search, and it must outlive the
// searchers it makes.
class RegexMatcher : public Matcher {
  public:
    // The compiled pattern, or null with *error set (error may be null) when the pattern is not
    // valid or memory is short.
    static std::unique_ptr<RegexMatcher> Compile(std::string_view pattern, RegexOptions options,
                                                 RegexError* error, RegexLimits limits = {});
    ~RegexMatcher() override;

    RegexMatcher(const RegexMatcher&) = delete;
    RegexMatcher& operator=(const RegexMatcher&) = delete;

    std::unique_ptr<FileSearcher> NewSearcher() const override;

    const RegexOptions& options() const { return options_; }
    const RegexLimits& limits() const { return limits_; }
    // The pattern for whole lines.
    const pcre2_real_code_8* code() const { return code_.get(); }
    // A literal in every match, for the literal prefilter; null when there is none.
    const LiteralFinder* literal() const { return literal_.get(); }
    // The other literals every match contains, with literal() only: a line worth the engine holds
    // each of them too.
    const std::vector<std::unique_ptr<LiteralFinder>>& other_literals() const { return others_; }
    // The pattern in multi-line mode, for the engine's own prefilter; null when there is none.
    const pcre2_real_code_8* block_code() const { return block_code_.get(); }
    bool prefiltered() const { return literal_ || block_code_; }
    // Whether a search may be cut into calls that each try some of its start positions: not for
    // a pattern that may start only where a call starts (\G), nor one the engine tries at one
    // start alone.
    bool sliceable() const { return sliceable_; }

  private:
    struct FreeCode {
        void operator()(pcre2_real_code_8* code) const noexcept;
    };

    RegexMatcher(RegexOptions options, RegexLimits limits) : options_(options), limits_(limits) {}
    // Sets up the prefilter that limits_ asks for, where the pattern allows one. May throw
    // std::bad_alloc.
    void AddPrefilter(std::string_view pattern);
    // Keeps the runs after the first of `literals` (RequiredLiterals) that are worth a look.
    void AddOtherLiterals(const std::vector<std::string>& literals);

    RegexOptions options_;
    RegexLimits limits_;
    std::unique_ptr<pcre2_real_code_8, FreeCode> code_;
    std::unique_ptr<LiteralFinder> literal_;
    std::vector<std::unique_ptr<LiteralFinder>> others_;
    std::unique_ptr<pcre2_real_code_8, FreeCode> block_code_;
    bool sliceable_ = false;
};

}  // namespace trovex::match
