#include "search/match/RegexMatcher.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <new>

#include "search/match/LinePattern.h"
#include "search/match/RequiredLiteral.h"

namespace trovex::match {

namespace {

pcre2_code* CompilePattern(std::string_view pattern, bool ignore_case, RegexError* error,
                           uint32_t extra_options = 0)
{
    const uint32_t options =
        PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | (ignore_case ? PCRE2_CASELESS : 0u) | extra_options;
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                                         pattern.size(), options, &code, &offset, nullptr);
    if (compiled == nullptr && error != nullptr) {
        PCRE2_UCHAR message[256];
        if (pcre2_get_error_message(code, message, sizeof message) < 0) {
            message[0] = 0;
        }
        error->message = reinterpret_cast<const char*>(message);
        error->offset = std::min<size_t>(offset, pattern.size());
    }
    return compiled;
}

// The pattern as grep -w runs it: no word character may touch a match on either side. \E ends a
// \Q that the pattern leaves open; the newline ends a comment of extended mode, where it is
// white space (it is only tried when the first form does not compile, for then the pattern's
// tail is in that mode).
pcre2_code* CompileWholeWord(std::string_view pattern, bool ignore_case)
{
    for (const char* suffix : {"\\E)(?!\\w)", "\\E\n)(?!\\w)"}) {
        const std::string wrapped = "(?<!\\w)(?:" + std::string(pattern) + suffix;
        if (pcre2_code* code =
                CompilePattern(wrapped, ignore_case, nullptr, PCRE2_USE_OFFSET_LIMIT)) {
            return code;
        }
    }
    return nullptr;
}

}  // namespace

void RegexMatcher::FreeCode::operator()(pcre2_real_code_8* code) const noexcept
{
    pcre2_code_free(code);
}

std::unique_ptr<RegexMatcher> RegexMatcher::Compile(std::string_view pattern, RegexOptions options,
                                                    RegexError* error, RegexLimits limits)
{
    limits.block_size = std::max<size_t>(limits.block_size, 1);
    limits.long_line = std::max(limits.long_line, LiteralSearcher::kMaxShownLine + 1);
    std::unique_ptr<RegexMatcher> matcher(new (std::nothrow) RegexMatcher(options, limits));
    if (!matcher) {
        return nullptr;
    }
    try {
        // The pattern is checked as it was written, so that the error's offset is the user's and a
        // pattern that only the whole-word wrapping would balance, such as "a)(b", is refused.
        matcher->code_.reset(
            CompilePattern(pattern, options.ignore_case, error, PCRE2_USE_OFFSET_LIMIT));
        if (!matcher->code_) {
            return nullptr;
        }
        if (options.whole_word) {
            matcher->code_.reset(CompileWholeWord(pattern, options.ignore_case));
            if (!matcher->code_) {
                if (error != nullptr) {
                    *error = {"pattern cannot be matched as a whole word", 0};
                }
                return nullptr;
            }
        }
        // Without the JIT (a processor it does not know, or memory short) the interpreter gives
        // the same matches, slower. Partial matching finds where a window of a long line cuts a
        // match off.
        pcre2_jit_compile(matcher->code_.get(), PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD);
        // A call tries its start offset whatever the pattern, so the calls of a cut subject try the
        // starts one call would only where that call tries every start: not where the pattern
        // is anchored, starts only where a call starts (\G), or starts only at the subject's
        // start or after a newline (a leading .*), where a cut would add a start mid-line.
        uint32_t all_options = 0;
        uint32_t first_code_type = 0;
        pcre2_pattern_info(matcher->code_.get(), PCRE2_INFO_ALLOPTIONS, &all_options);
        pcre2_pattern_info(matcher->code_.get(), PCRE2_INFO_FIRSTCODETYPE, &first_code_type);
        constexpr uint32_t kStartsOnlyAtALineStart = 2;
        matcher->sliceable_ = (all_options & PCRE2_ANCHORED) == 0 &&
                              first_code_type != kStartsOnlyAtALineStart &&
                              pattern.find("\\G") == std::string_view::npos;
        matcher->AddPrefilter(pattern);
    } catch (const std::bad_alloc&) {
        if (error != nullptr) {
            error->offset = 0;
        }
        return nullptr;
    }
    return matcher;
}

void RegexMatcher::AddOtherLiterals(const std::vector<std::string>& literals)
{
    // A few are enough to rule out most lines; a short one rules out almost none.
    constexpr size_t kMostOthers = 3;
    for (size_t i = 1; i < literals.size() && others_.size() < kMostOthers; ++i) {
        if (literals[i].size() < limits_.min_literal) {
            break;  // the rest are no longer
        }
        auto other = std::make_unique<LiteralFinder>(literals[i], options_.ignore_case);
        if (other->valid()) {
            others_.push_back(std::move(other));
        }
    }
}

void RegexMatcher::AddPrefilter(std::string_view pattern)
{
    if (limits_.prefilter == RegexPrefilter::kNone) {
        return;
    }
    // The prefilters take the pattern as written: the whole-word condition only removes matches.
    const bool ignore_case = options_.ignore_case;
    const std::vector<std::string> literals = RequiredLiterals(pattern, ignore_case);
    if (!literals.empty() && literals.front().size() >= limits_.min_literal) {
        literal_.reset(new (std::nothrow) LiteralFinder(literals.front(), ignore_case));
        if (literal_ && literal_->valid()) {
            AddOtherLiterals(literals);
            return;
        }
        literal_.reset();
    }
    // A pattern that can match the empty string would find every line: no prefilter for it. In
    // multi-line mode a match that may take in a '\n' runs on over the lines after its own, each
    // scan from the next line again: the lines' own searches cost less.
    uint32_t min_length = 0;
    pcre2_pattern_info(code_.get(), PCRE2_INFO_MINLENGTH, &min_length);
    if (min_length == 0 || !line_pattern::MatchStaysInItsLine(pattern) ||
        line_pattern::MayMatchANewline(pattern)) {
        return;
    }
    // A tail of the pattern with a rarer start, where it has one, is found faster; every line
    // with a match holds a match of it.
    const std::string tail = RequiredTail(pattern, ignore_case);
    if (tail.size() < pattern.size() && line_pattern::MatchStaysInItsLine(tail)) {
        block_code_.reset(
            CompilePattern(tail, ignore_case, nullptr, PCRE2_MULTILINE | PCRE2_USE_OFFSET_LIMIT));
    }
    if (!block_code_) {
        block_code_.reset(CompilePattern(pattern, ignore_case, nullptr,
                                         PCRE2_MULTILINE | PCRE2_USE_OFFSET_LIMIT));
    }
    if (block_code_) {
        pcre2_jit_compile(block_code_.get(), PCRE2_JIT_COMPLETE);
    }
}

RegexMatcher::~RegexMatcher() = default;

}  // namespace trovex::match
