#include "search/ignore/WildMatch.h"

#include <cstddef>
#include <cstring>

namespace trovex::ignore {

namespace {

// What a partial match found. kAbortAll and kAbortToDoubleStar prune the backtracking of the
// `*` loops: the first says no later start in the text can match either, the second that only
// a `**` further out can still help. Without them some patterns take exponential time.
enum class WildResult { kMatch, kNoMatch, kAbortAll, kAbortToDoubleStar };

bool is_glob_special(char c)
{
    return c == '*' || c == '?' || c == '[' || c == '\\';
}

bool in_range(unsigned char c, unsigned char low, unsigned char high)
{
    return c >= low && c <= high;
}

// Whether `c` is in the named POSIX class; `known` is false for a name that is no class.
bool in_class(std::string_view name, unsigned char c, bool& known)
{
    known = true;
    const bool upper = in_range(c, 'A', 'Z');
    const bool lower = in_range(c, 'a', 'z');
    const bool digit = in_range(c, '0', '9');
    const bool alpha = upper || lower;
    // git's own ctype: \v and \f are not space.
    const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    const bool print = in_range(c, 0x20, 0x7e);
    if (name == "alnum")
        return alpha || digit;
    if (name == "alpha")
        return alpha;
    if (name == "blank")
        return c == ' ' || c == '\t';
    if (name == "cntrl")
        return c < 0x20 || c == 0x7f;
    if (name == "digit")
        return digit;
    if (name == "graph")
        return print && c != ' ';
    if (name == "lower")
        return lower;
    if (name == "print")
        return print;
    if (name == "punct")
        return print && c != ' ' && !alpha && !digit;
    if (name == "space")
        return space;
    if (name == "upper")
        return upper;
    if (name == "xdigit")
        return digit || in_range(c, 'a', 'f') || in_range(c, 'A', 'F');
    known = false;
    return false;
}

class WildMatcher {
  public:
    WildMatcher(std::string_view pattern, std::string_view text, WildMode mode)
        : pattern_(pattern), text_(text), path_mode_(mode == WildMode::kPath)
    {
    }

    WildResult Match(size_t p, size_t t) const;

  private:
    // The byte at `i` of the pattern, or 0 past its end (the pattern cannot hold a NUL that
    // counts: a rule ends at its first NUL).
    char PatternAt(size_t i) const { return i < pattern_.size() ? pattern_[i] : '\0'; }
    WildResult MatchStar(size_t p, size_t t) const;
    // Matches the set starting after `[` at p against text byte c; on return p is at its
    // closing `]`.
    WildResult MatchSet(size_t& p, unsigned char c) const;
    size_t NextSlash(size_t t) const
    {
        size_t slash = text_.find('/', t);
        return slash == std::string_view::npos ? text_.size() : slash;
    }

    std::string_view pattern_;
    std::string_view text_;
    bool path_mode_;
};

WildResult WildMatcher::Match(size_t p, size_t t) const
{
    for (; p < pattern_.size(); ++p, ++t) {
        char pc = pattern_[p];
        if (t >= text_.size() && pc != '*')
            return WildResult::kAbortAll;
        switch (pc) {
        case '?':
            if (path_mode_ && text_[t] == '/')
                return WildResult::kNoMatch;
            break;
        case '*':
            return MatchStar(p, t);
        case '[': {
            WildResult set = MatchSet(++p, static_cast<unsigned char>(text_[t]));
            if (set != WildResult::kMatch)
                return set;
            break;
        }
        case '\\':
            // An escape at the very end compares with NUL, which no text byte is.
            pc = PatternAt(++p);
            [[fallthrough]];
        default:
            if (text_[t] != pc)
                return WildResult::kNoMatch;
            break;
        }
    }
    return t == text_.size() ? WildResult::kMatch : WildResult::kNoMatch;
}

WildResult WildMatcher::MatchStar(size_t p, size_t t) const
{
    const size_t first_star = p;
    bool match_slash = !path_mode_;
    ++p;
    if (PatternAt(p) == '*') {
        while (PatternAt(p) == '*')
            ++p;
        const bool starts_component = first_star == 0 || pattern_[first_star - 1] == '/';
        const char after = PatternAt(p);
        const bool ends_component =
            after == '\0' || after == '/' || (after == '\\' && PatternAt(p + 1) == '/');
        if (path_mode_ && starts_component && ends_component) {
            // `/**/` also matches a single `/`: try the rest as if the `**/` were not there.
            if (after == '/' && Match(p + 1, t) == WildResult::kMatch)
                return WildResult::kMatch;
            match_slash = true;
        }
    }
    if (p >= pattern_.size()) {
        if (!match_slash && NextSlash(t) != text_.size())
            return WildResult::kNoMatch;
        return WildResult::kMatch;
    }
    if (!match_slash && pattern_[p] == '/') {
        // A single `*` before a `/` takes the rest of this component.
        size_t slash = NextSlash(t);
        if (slash == text_.size())
            return WildResult::kNoMatch;
        return Match(p, slash);
    }
    for (; t < text_.size(); ++t) {
        if (!is_glob_special(pattern_[p])) {
            // The run the star takes ends just before the next byte equal to the literal.
            const char literal = pattern_[p];
            while (t < text_.size() && (match_slash || text_[t] != '/') && text_[t] != literal)
                ++t;
            // Not in the rest of the text (or of this component): no later start of an
            // enclosing star can find it either.
            if (t >= text_.size() || text_[t] != literal)
                return match_slash ? WildResult::kAbortAll : WildResult::kAbortToDoubleStar;
        }
        WildResult rest = Match(p, t);
        if (rest != WildResult::kNoMatch) {
            if (!match_slash || rest != WildResult::kAbortToDoubleStar)
                return rest;
        } else if (!match_slash && text_[t] == '/') {
            return WildResult::kAbortToDoubleStar;
        }
    }
    return WildResult::kAbortAll;
}

WildResult WildMatcher::MatchSet(size_t& p, unsigned char c) const
{
    char pc = PatternAt(p);
    const bool negated = pc == '!' || pc == '^';
    if (negated)
        pc = PatternAt(++p);
    bool matched = false;
    char previous = '\0';
    // The first byte of the set is never its end, so `[]]` and `[!]]` hold a `]`.
    do {
        if (pc == '\0')
            return WildResult::kAbortAll;
        if (pc == '\\') {
            pc = PatternAt(++p);
            if (pc == '\0')
                return WildResult::kAbortAll;
            matched |= static_cast<unsigned char>(pc) == c;
        } else if (pc == '-' && previous != '\0' && PatternAt(p + 1) != '\0' &&
                   PatternAt(p + 1) != ']') {
            pc = PatternAt(++p);
            if (pc == '\\') {
                pc = PatternAt(++p);
                if (pc == '\0')
                    return WildResult::kAbortAll;
            }
            matched |=
                in_range(c, static_cast<unsigned char>(previous), static_cast<unsigned char>(pc));
            pc = '\0';  // a range's end starts no range
        } else if (pc == '[' && PatternAt(p + 1) == ':') {
            const size_t name_start = p + 2;
            size_t close = pattern_.find(']', name_start);
            if (close == std::string_view::npos)
                return WildResult::kAbortAll;
            if (close == name_start || pattern_[close - 1] != ':') {
                // No `:]`: the `[` is an ordinary member.
                matched |= c == '[';
            } else {
                bool known = false;
                matched |= in_class(pattern_.substr(name_start, close - 1 - name_start), c, known);
                if (!known)
                    return WildResult::kAbortAll;
                p = close;
                pc = '\0';
            }
        } else {
            matched |= static_cast<unsigned char>(pc) == c;
        }
        previous = pc;
        pc = PatternAt(++p);
    } while (pc != ']');
    if (matched == negated || (path_mode_ && c == '/'))
        return WildResult::kNoMatch;
    return WildResult::kMatch;
}

}  // namespace

bool wild_match(std::string_view pattern, std::string_view text, WildMode mode)
{
    return WildMatcher(pattern, text, mode).Match(0, 0) == WildResult::kMatch;
}

}  // namespace trovex::ignore
