#include "search/match/LinePattern.h"

#include <cstddef>

namespace trovex::match::line_pattern {

namespace {

// The letters of the option setting that begins after "(?", or nothing when it is none.
std::string_view OptionLetters(std::string_view after_question_mark) noexcept
{
    const size_t end = after_question_mark.find_first_of(":)");
    const std::string_view letters = after_question_mark.substr(0, end);
    if (end == std::string_view::npos ||
        letters.find_first_not_of("imnsxJU^-") != std::string_view::npos) {
        return {};
    }
    return letters;
}

}  // namespace

bool MatchStaysInItsLine(std::string_view pattern) noexcept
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

bool MayMatchANewline(std::string_view pattern) noexcept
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

}  // namespace trovex::match::line_pattern
