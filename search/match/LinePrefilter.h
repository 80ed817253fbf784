#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

struct hs_database;
struct hs_scratch;

namespace trovex::match {

// Finds the lines that may hold a match of a pattern, so that the regex engine runs on those
// alone: vectorscan in its prefilter mode, which by its contract may report more than the pattern
// matches but never less. Debian 12's vectorscan (5.4.9) does not keep that contract on this
// machine's x86: it misses matches of character classes such as [ab]$ or x[ab] in scans of some
// lengths (the randomized prefilter test finds such cases at once), so RegexMatcher uses it only
// when asked.
//
// A block is scanned as a whole, its lines together, so a pattern whose match in a line depends on
// what lies outside the line (\A, \z, \G, lookaround, verbs) gets no prefilter, nor does one
// where vectorscan's Unicode tables, older than PCRE2's, could read it differently. The block must
// be valid UTF-8 without NUL bytes (utf8_scan::FindInvalidOrNul) and begin at a line's start.
// Immutable once built; shared by the threads of a search, each with its own Scratch.
class LinePrefilter {
  public:
    struct FreeScratch {
        void operator()(hs_scratch* scratch) const noexcept;
    };
    using Scratch = std::unique_ptr<hs_scratch, FreeScratch>;

    // Null when the processor is one vectorscan refuses, the pattern could match outside its line
    // or the empty string, or vectorscan cannot compile it: the engine alone then finds the rows.
    static std::unique_ptr<LinePrefilter> Build(std::string_view pattern,
                                                bool ignore_case) noexcept;
    ~LinePrefilter();

    LinePrefilter(const LinePrefilter&) = delete;
    LinePrefilter& operator=(const LinePrefilter&) = delete;

    // A thread's scratch space; null when memory is short.
    Scratch NewScratch() const noexcept;

    // Offset of a byte of the first line of [p, p + n) that may hold a match (the last byte of
    // a possible match), or n when no line may. When the scan fails it returns 0: the first line
    // is then searched by the engine, which is slower but finds the same rows.
    size_t FindCandidate(const char* p, size_t n, hs_scratch* scratch) const noexcept;

    // Whether a pattern's matches in a line are independent of the text around the line, so that
    // scanning lines together (in multi-line mode) finds each of them, at the same start.
    // Conservative: it may say no to a pattern that is safe. Every line prefilter needs it.
    static bool MatchStaysInItsLine(std::string_view pattern) noexcept;
    // Whether a match of the pattern may hold a '\n' (in a block scan it then runs on into the
    // lines after its own). Conservative: it may say yes to a pattern that cannot.
    static bool MayMatchANewline(std::string_view pattern) noexcept;

  private:
    LinePrefilter() = default;

    // Whether vectorscan reads the pattern's characters and case as PCRE2 does.
    static bool ReadsLikePcre2(std::string_view pattern, bool ignore_case) noexcept;
    // The letters of the option setting that begins after "(?", or nothing when it is none.
    static std::string_view OptionLetters(std::string_view after_question_mark) noexcept;

    hs_database* database_ = nullptr;  // owned
};

}  // namespace trovex::match
