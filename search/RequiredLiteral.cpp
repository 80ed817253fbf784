#include "search/RequiredLiteral.h"

#include <cctype>
#include <cstddef>

namespace {

bool IsAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsQuantifierStart(std::string_view pattern, size_t at)
{
    return at < pattern.size() &&
           (pattern[at] == '*' || pattern[at] == '+' || pattern[at] == '?' || pattern[at] == '{');
}

// Offset just past the counted repeat ({2}, {2,}, {2,5}) that starts at `at`, or at when the brace
// there starts none (it is then a literal brace).
size_t SkipCountedRepeat(std::string_view pattern, size_t at)
{
    size_t i = at + 1;
    bool digits = false;
    while (i < pattern.size() && ((pattern[i] >= '0' && pattern[i] <= '9') || pattern[i] == ',')) {
        digits = digits || pattern[i] != ',';
        ++i;
    }
    return digits && i < pattern.size() && pattern[i] == '}' ? i + 1 : at;
}

// Length of the UTF-8 sequence whose lead byte is c (1 for ASCII and for stray bytes).
size_t SequenceLength(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : u >= 0xC0 ? 2 : 1;
}

// Offset just past the bracketed argument that starts at `at` ({...}, <...> or '...'), or at when
// there is none there.
size_t SkipBracketed(std::string_view pattern, size_t at)
{
    if (at >= pattern.size()) {
        return at;
    }
    const char open = pattern[at];
    const char close = open == '{' ? '}' : open == '<' ? '>' : open == '\'' ? '\'' : '\0';
    if (close == '\0') {
        return at;
    }
    const size_t end = pattern.find(close, at + 1);
    return end == std::string_view::npos ? pattern.size() : end + 1;
}

// Offset just past the escape at `at` (a backslash followed by a letter or digit), its argument
// included.
size_t SkipEscape(std::string_view pattern, size_t at)
{
    const char kind = pattern[at + 1];
    size_t next = at + 2;
    auto skip_while = [&](auto accepts, size_t most) {
        for (size_t i = 0; i < most && next < pattern.size() && accepts(pattern[next]); ++i) {
            ++next;
        }
    };
    switch (kind) {
    case 'x':
        if (next < pattern.size() && pattern[next] == '{') {
            return SkipBracketed(pattern, next);
        }
        skip_while([](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }, 2);
        return next;
    case 'o':
    case 'N':
    case 'g':
    case 'k':
    case 'p':
    case 'P':
        if (next < pattern.size() &&
            (pattern[next] == '{' || pattern[next] == '<' || pattern[next] == '\'')) {
            return SkipBracketed(pattern, next);
        }
        if (kind == 'p' || kind == 'P') {
            return next + 1;  // a one-letter property
        }
        skip_while([](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+'; }, 8);
        return next;
    case 'c':
        return next + 1;
    default:
        if (kind >= '0' && kind <= '9') {
            skip_while([](char c) { return c >= '0' && c <= '9'; }, 8);
        }
        return next;
    }
}

// Offset just past the class that opens at `at` ('[').
size_t SkipClass(std::string_view pattern, size_t at)
{
    size_t i = at + 1;
    if (i < pattern.size() && pattern[i] == '^') {
        ++i;
    }
    if (i < pattern.size() && pattern[i] == ']') {
        ++i;  // a ']' first in the class is one of its members
    }
    while (i < pattern.size()) {
        if (pattern[i] == '\\') {
            i += 2;
        } else if (pattern[i] == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
            const size_t end = pattern.find(":]", i + 2);
            i = end == std::string_view::npos ? pattern.size() : end + 2;
        } else if (pattern[i] == ']') {
            return i + 1;
        } else {
            ++i;
        }
    }
    return pattern.size();
}

// One character of the pattern outside classes and groups' brackets, or an escape.
struct Element {
    size_t next;             // where the element after it starts
    bool literal;            // it stands for its bytes, once, in every match
    std::string_view bytes;  // the bytes it stands for when literal
};

Element ReadElement(std::string_view pattern, size_t at, size_t depth, bool ignore_case)
{
    const char c = pattern[at];
    Element element;
    if (c == '\\') {
        const char escaped = pattern[at + 1];
        element.literal = !IsAsciiAlnum(escaped) && static_cast<unsigned char>(escaped) < 0x80;
        element.next = element.literal ? at + 2 : SkipEscape(pattern, at);
        element.bytes = pattern.substr(at + 1, 1);
    } else {
        element.next = at + SequenceLength(c);
        element.literal = std::string_view(".^$*+?{").find(c) == std::string_view::npos;
        element.bytes = pattern.substr(at, element.next - at);
    }
    element.next = std::min(element.next, pattern.size());
    const char first = element.bytes[0];
    // A line's text holds neither a newline nor a NUL, so such a pattern matches nothing anyway.
    element.literal = element.literal && depth == 0 && !IsQuantifierStart(pattern, element.next) &&
                      first != '\n' && first != '\0';
    if (ignore_case) {
        element.literal = element.literal && static_cast<unsigned char>(first) < 0x80 &&
                          first != 'k' && first != 'K' && first != 's' && first != 'S';
    }
    return element;
}

}  // namespace

std::string RequiredLiteral(std::string_view pattern, bool ignore_case)
{
    std::string best;
    std::string run;
    auto end_run = [&] {
        if (run.size() > best.size()) {
            best = run;
        }
        run.clear();
    };
    size_t depth = 0;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '(') {
            end_run();
            if (i + 1 < pattern.size() && pattern[i + 1] == '?' && i + 2 < pattern.size() &&
                std::string_view("imnsxJU^-)").find(pattern[i + 2]) != std::string_view::npos) {
                return {};  // an option setting: case or spacing may change past it
            }
            if (i + 1 < pattern.size() && pattern[i + 1] == '*') {
                return {};  // (*VERB) and start-of-pattern options
            }
            ++depth;
            ++i;
            continue;
        }
        if (c == ')') {
            end_run();
            depth -= depth > 0 ? 1 : 0;
            ++i;
            continue;
        }
        if (c == '|' && depth == 0) {
            return {};  // top-level alternation: no byte is common to every branch
        }
        if (c == '[') {
            end_run();
            i = SkipClass(pattern, i);
            continue;
        }
        if (c == '{' && SkipCountedRepeat(pattern, i) > i) {
            end_run();
            i = SkipCountedRepeat(pattern, i);
            continue;
        }
        if (c == '\\' && i + 1 < pattern.size() &&
            (pattern[i + 1] == 'Q' || pattern[i + 1] == 'E')) {
            return {};
        }
        if (c == '\\' && i + 1 >= pattern.size()) {
            return {};
        }
        const Element element = ReadElement(pattern, i, depth, ignore_case);
        if (element.literal) {
            run.append(element.bytes);
        } else {
            end_run();
        }
        i = element.next;
    }
    end_run();
    return best;
}
