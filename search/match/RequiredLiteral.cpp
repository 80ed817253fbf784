#include "search/match/RequiredLiteral.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace trovex::match {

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
    // A line's text holds no newline, so such a pattern matches nothing anyway.
    element.literal =
        element.literal && depth == 0 && !IsQuantifierStart(pattern, element.next) && first != '\n';
    if (ignore_case) {
        element.literal = element.literal && static_cast<unsigned char>(first) < 0x80 &&
                          first != 'k' && first != 'K' && first != 's' && first != 'S';
    }
    return element;
}

// True where the group opening at `at` sets options ("(?i", "(?x", ...) or is a verb or a
// start-of-pattern option ("(*UTF)"): past it case or spacing may change, so no literal read
// on from there is certain.
bool OpensOptionsOrVerb(std::string_view pattern, size_t at)
{
    if (at + 1 >= pattern.size()) {
        return false;
    }
    if (pattern[at + 1] == '*') {
        return true;
    }
    return pattern[at + 1] == '?' && at + 2 < pattern.size() &&
           std::string_view("imnsxJU^-)").find(pattern[at + 2]) != std::string_view::npos;
}

}  // namespace

std::vector<std::string> RequiredLiterals(std::string_view pattern, bool ignore_case)
{
    std::vector<std::string> runs;
    std::string run;
    auto end_run = [&] {
        if (!run.empty()) {
            runs.push_back(run);
        }
        run.clear();
    };
    size_t depth = 0;
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '(') {
            end_run();
            if (OpensOptionsOrVerb(pattern, i)) {
                return {};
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
    std::stable_sort(runs.begin(), runs.end(), [](const std::string& a, const std::string& b) {
        return a.size() > b.size();
    });
    return runs;
}

std::string RequiredLiteral(std::string_view pattern, bool ignore_case)
{
    std::vector<std::string> runs = RequiredLiterals(pattern, ignore_case);
    return runs.empty() ? std::string() : std::move(runs.front());
}

namespace {

// How often a byte starts a match attempt in source text, roughly: spaces and lower-case letters
// are everywhere, digits and most punctuation much rarer.
double ByteWeight(unsigned c)
{
    if (c == ' ')
        return 12;
    if (c == '\t')
        return 4;
    if (c >= 'a' && c <= 'z')
        return 4;
    if (c == '_')
        return 6;
    if (c >= 0x21 && c < 0x7f)
        return 1;  // upper case, digits, punctuation
    return 0.2;
}

using ByteSet = std::bitset<256>;

void AddRange(ByteSet& set, unsigned from, unsigned to)
{
    for (unsigned c = from; c <= to && c < 256; ++c) {
        set.set(c);
    }
}

// The bytes that the escape \kind matches first; false for an escape this reading does not follow.
bool EscapeSet(char kind, ByteSet* set)
{
    ByteSet digits, word, space;
    AddRange(digits, '0', '9');
    word = digits;
    AddRange(word, 'a', 'z');
    AddRange(word, 'A', 'Z');
    word.set('_');
    AddRange(space, '\t', '\r');
    space.set(' ');
    switch (kind) {
    case 'd':
        *set |= digits;
        return true;
    case 'w':
        *set |= word;
        return true;
    case 's':
    case 'h':
    case 'v':
        *set |= space;
        return true;
    case 'D':
        *set |= ~digits;
        return true;
    case 'W':
        *set |= ~word;
        return true;
    case 'S':
    case 'H':
    case 'V':
        set->set();  // beyond ASCII too
        return true;
    default:
        if (!IsAsciiAlnum(kind) && static_cast<unsigned char>(kind) < 0x80) {
            set->set(static_cast<unsigned char>(kind));
            return true;
        }
        return false;
    }
}

// The bytes the class [...] between `from` and `to` (its brackets excluded) may start with,
// counted generously: a form it does not read gives every byte.
ByteSet ClassSet(std::string_view pattern, size_t from, size_t to)
{
    ByteSet set;
    const bool negated = from < to && pattern[from] == '^';
    size_t i = negated ? from + 1 : from;
    int last = -1;  // the previous plain member, for a range
    while (i < to) {
        const auto c = static_cast<unsigned char>(pattern[i]);
        if (c == '[' || c >= 0x80) {
            set.set();  // a POSIX class, or characters beyond ASCII
            return set;
        }
        if (c == '\\') {
            if (i + 1 >= to || !EscapeSet(pattern[i + 1], &set)) {
                set.set();
                return set;
            }
            last = IsAsciiAlnum(pattern[i + 1]) ? -1 : static_cast<unsigned char>(pattern[i + 1]);
            i += 2;
            continue;
        }
        if (c == '-' && last >= 0 && i + 1 < to && pattern[i + 1] != '\\' &&
            pattern[i + 1] != '[') {
            AddRange(set, static_cast<unsigned>(last), static_cast<unsigned char>(pattern[i + 1]));
            last = -1;
            i += 2;
            continue;
        }
        set.set(c);
        last = c;
        ++i;
    }
    if (negated) {
        set.flip();
    }
    return set;
}

double SetWeight(ByteSet set, bool ignore_case)
{
    if (ignore_case) {
        for (unsigned c = 'a'; c <= 'z'; ++c) {
            if (set.test(c) || set.test(c - 'a' + 'A')) {
                set.set(c);
                set.set(c - 'a' + 'A');
            }
        }
    }
    double weight = 0;
    for (unsigned c = 0; c < 256; ++c) {
        weight += set.test(c) ? ByteWeight(c) : 0;
    }
    return weight;
}

// One atom of the pattern's top-level sequence and its quantifier.
struct Item {
    size_t start;
    double weight;   // of the bytes a match of it starts with; 0 for an assertion
    bool mandatory;  // matched at least once in every match
    int times;       // how many times at least (at most 8 are counted)
};

// Reads the quantifier at `at`, if any, greedy or lazy, into *item and returns where the next item
// starts; 0 for a possessive one, which is not followed.
size_t ReadQuantifier(std::string_view pattern, size_t at, Item* item)
{
    item->mandatory = true;
    item->times = 1;
    if (at >= pattern.size()) {
        return at;
    }
    const char q = pattern[at];
    size_t next = at;
    if (q == '*' || q == '?') {
        item->mandatory = false;
        ++next;
    } else if (q == '+') {
        ++next;
    } else if (q == '{' && SkipCountedRepeat(pattern, at) > at) {
        item->times = 0;
        for (size_t d = at + 1; pattern[d] >= '0' && pattern[d] <= '9'; ++d) {
            item->times = std::min(item->times * 10 + (pattern[d] - '0'), 8);
        }
        item->mandatory = item->times > 0;
        next = SkipCountedRepeat(pattern, at);
    } else {
        return at;
    }
    if (next < pattern.size() && pattern[next] == '+') {
        return 0;
    }
    return next < pattern.size() && pattern[next] == '?' ? next + 1 : next;
}

// Reads the item at `at` into *item and returns where the next one starts; 0 for a form this
// reading does not follow.
size_t ReadItem(std::string_view pattern, size_t at, bool ignore_case, Item* item)
{
    const char c = pattern[at];
    size_t next = at + 1;
    ByteSet set;
    item->start = at;
    item->weight = 0;
    if (c == '(' || c == ')' || c == '|' || c == '*' || c == '+' || c == '?') {
        return 0;
    }
    if (c == '\\') {
        if (at + 1 >= pattern.size()) {
            return 0;
        }
        const char kind = pattern[at + 1];
        next = at + 2;
        if (kind != 'b' && kind != 'B') {
            if (!EscapeSet(kind, &set)) {
                return 0;
            }
            item->weight = SetWeight(set, ignore_case);
        }
    } else if (c == '[') {
        next = SkipClass(pattern, at);
        if (next == pattern.size() && pattern.back() != ']') {
            return 0;
        }
        const bool empty_first = at + 1 < pattern.size() && pattern[at + 1] == ']';
        if (empty_first ||
            (at + 2 < pattern.size() && pattern[at + 1] == '^' && pattern[at + 2] == ']')) {
            return 0;  // a ']' as the class's first member: left to the engine
        }
        item->weight = SetWeight(ClassSet(pattern, at + 1, next - 1), ignore_case);
    } else if (c == '.') {
        set.set();
        item->weight = SetWeight(set, ignore_case);
    } else if (c != '^' && c != '$') {
        next = std::min(at + SequenceLength(c), pattern.size());
        set.set(static_cast<unsigned char>(c));
        item->weight = SetWeight(set, ignore_case);
    }
    return ReadQuantifier(pattern, next, item);
}

}  // namespace

std::string RequiredTail(std::string_view pattern, bool ignore_case)
{
    std::vector<Item> items;
    for (size_t at = 0; at < pattern.size();) {
        Item item;
        const size_t next = ReadItem(pattern, at, ignore_case, &item);
        if (next == 0) {
            return std::string(pattern);
        }
        items.push_back(item);
        at = next;
    }
    // What scanning for the sequence from item k costs, roughly: the share of the text's bytes
    // where a match attempt starts, and the share of positions where one succeeds, which sends a
    // line to the whole pattern (a line's search costs some hundred attempts).
    const double all = SetWeight(ByteSet().set(), ignore_case);
    auto cost = [&](size_t k) {
        double matches = 1;
        for (size_t i = k; i < items.size(); ++i) {
            if (items[i].mandatory && items[i].weight > 0) {
                matches *= std::pow(items[i].weight / all, items[i].times);
            }
        }
        return items[k].weight / all + 300 * matches;
    };
    // The whole pattern's matches start at its first item that takes a character, when every
    // match has it and only assertions come before it; else anywhere.
    size_t first = 0;
    while (first < items.size() && items[first].weight == 0 && items[first].mandatory) {
        ++first;
    }
    if (first == items.size()) {
        return std::string(pattern);
    }
    const double whole = items[first].mandatory ? cost(first) : 1 + cost(first);
    size_t best = 0;
    double best_cost = whole;
    for (size_t k = first + 1; k < items.size(); ++k) {
        if (items[k].mandatory && items[k].weight > 0 && cost(k) < best_cost) {
            best = k;
            best_cost = cost(k);
        }
    }
    // Only a clearly cheaper scan is worth the lines the tail sends that the pattern refuses.
    if (best == 0 || best_cost * 4 > whole) {
        return std::string(pattern);
    }
    return std::string(pattern.substr(items[best].start));
}

}  // namespace trovex::match
