#include "search/match/LinePrefilter.h"

#include <hs/hs.h>

#include <new>
#include <string>

namespace trovex::match {

namespace {

struct FirstMatchEnd {
    unsigned long long end = 0;
};

int OnMatch(unsigned int, unsigned long long, unsigned long long to, unsigned int, void* context)
{
    static_cast<FirstMatchEnd*>(context)->end = to;
    return 1;  // the first candidate is all the caller wants: stop the scan
}

}  // namespace

void LinePrefilter::FreeScratch::operator()(hs_scratch* scratch) const noexcept
{
    hs_free_scratch(scratch);
}

bool LinePrefilter::MatchStaysInItsLine(std::string_view pattern) noexcept
{
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (c == '\\') {
            // Anchors at the subject's edges or at the search's start (a block's edges are not its
            // lines'), and \K, which moves a match's reported start past its real one.
            if (std::string_view("AzZGK").find(next) != std::string_view::npos) {
                return false;
            }
            ++i;  // an escaped character is never the start of a construct
            continue;
        }
        if (c != '(') {
            continue;
        }
        // (*VERB), (*pla:...) and the like, and lookaround, which may look past the line.
        if (next == '*') {
            return false;
        }
        if (next == '?' && i + 2 < pattern.size()) {
            const char kind = pattern[i + 2];
            const char after = i + 3 < pattern.size() ? pattern[i + 3] : '\0';
            if (kind == '=' || kind == '!' || (kind == '<' && (after == '=' || after == '!'))) {
                return false;
            }
            // An option setting that may turn multi-line mode, which the block scan needs, off.
            if (OptionLetters(pattern.substr(i + 2)).find('m') != std::string_view::npos) {
                return false;
            }
        }
    }
    return true;
}

bool LinePrefilter::MayMatchANewline(std::string_view pattern) noexcept
{
    for (size_t i = 0; i < pattern.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(pattern[i]);
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        // A control character written as it is may be a '\n' or a range's end around it.
        if (c < 0x20) {
            return true;
        }
        if (c == '\\') {
            // Negated and space classes, any character (\C, \X, properties) and characters by
            // number or name, which may be a '\n' or a range's end below it.
            if (std::string_view("DWSHVRsvnCXpPxoNcta0123456789").find(next) !=
                std::string_view::npos) {
                return true;
            }
            ++i;
            continue;
        }
        // A negated class, a POSIX class inside one, and dot-all mode.
        if (c == '[' && (next == '^' || next == ':')) {
            return true;
        }
        if (c == '(' && next == '?' &&
            OptionLetters(pattern.substr(i + 2)).find('s') != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

bool LinePrefilter::ReadsLikePcre2(std::string_view pattern, bool ignore_case) noexcept
{
    // vectorscan's Unicode tables are older than PCRE2's: they lack case pairs and properties
    // that PCRE2 knows. So no property classes or Unicode spaces, and nothing beyond ASCII where
    // case may be ignored (ASCII letters' own Unicode pairs, such as the Kelvin sign, it knows).
    bool caseless = ignore_case;
    bool beyond_ascii = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        beyond_ascii = beyond_ascii || static_cast<unsigned char>(c) >= 0x80;
        if (c == '\\') {
            if (std::string_view("pPXhHvVR").find(next) != std::string_view::npos) {
                return false;
            }
            // Characters by number, which may be beyond ASCII.
            beyond_ascii = beyond_ascii ||
                           std::string_view("xoNc").find(next) != std::string_view::npos ||
                           (next >= '0' && next <= '9');
            ++i;
            continue;
        }
        if (c == '(' && next == '?') {
            caseless = caseless ||
                       OptionLetters(pattern.substr(i + 2)).find('i') != std::string_view::npos;
        }
    }
    return !(caseless && beyond_ascii);
}

std::string_view LinePrefilter::OptionLetters(std::string_view after_question_mark) noexcept
{
    const size_t end = after_question_mark.find_first_of(":)");
    const std::string_view letters = after_question_mark.substr(0, end);
    if (end == std::string_view::npos ||
        letters.find_first_not_of("imnsxJU^-") != std::string_view::npos) {
        return {};
    }
    return letters;
}

std::unique_ptr<LinePrefilter> LinePrefilter::Build(std::string_view pattern,
                                                    bool ignore_case) noexcept
{
    if (hs_valid_platform() != HS_SUCCESS || pattern.find('\0') != std::string_view::npos ||
        !MatchStaysInItsLine(pattern) || !ReadsLikePcre2(pattern, ignore_case)) {
        return nullptr;
    }
    std::unique_ptr<LinePrefilter> prefilter(new (std::nothrow) LinePrefilter);
    if (!prefilter) {
        return nullptr;
    }
    // Without HS_FLAG_ALLOWEMPTY a pattern that can match the empty string does not compile: it
    // could match in every line, so it is no filter.
    const unsigned flags = HS_FLAG_PREFILTER | HS_FLAG_MULTILINE | HS_FLAG_UTF8 |
                           (ignore_case ? HS_FLAG_CASELESS : 0u);
    try {
        const std::string terminated(pattern);
        hs_compile_error_t* error = nullptr;
        if (hs_compile(terminated.c_str(), flags, HS_MODE_BLOCK, nullptr, &prefilter->database_,
                       &error) != HS_SUCCESS) {
            hs_free_compile_error(error);
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return prefilter;
}

LinePrefilter::~LinePrefilter()
{
    hs_free_database(database_);
}

LinePrefilter::Scratch LinePrefilter::NewScratch() const noexcept
{
    hs_scratch* scratch = nullptr;
    if (hs_alloc_scratch(database_, &scratch) != HS_SUCCESS) {
        return nullptr;
    }
    return Scratch(scratch);
}

size_t LinePrefilter::FindCandidate(const char* p, size_t n, hs_scratch* scratch) const noexcept
{
    FirstMatchEnd first;
    const hs_error_t result =
        hs_scan(database_, p, static_cast<unsigned int>(n), 0, scratch, OnMatch, &first);
    if (result == HS_SUCCESS) {
        return n;
    }
    if (result == HS_SCAN_TERMINATED && first.end > 0 && first.end <= n) {
        return static_cast<size_t>(first.end - 1);
    }
    return 0;
}

}  // namespace trovex::match
