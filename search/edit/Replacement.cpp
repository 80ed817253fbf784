/*
 * Turns a replacement text into something that can be written for each hit. A literal text is
 * stored as it is, while a text for a pattern is parsed once into pieces, literal bytes and group
 * numbers in turn. References are checked against the compiled pattern while parsing, so Expand
 * meets only group numbers the pattern has. Expand matches the hit again to learn where its groups
 * lie, then joins the pieces.
 */
#include "search/edit/Replacement.h"

// Must come before the include: it makes the unsuffixed PCRE2 names mean the 8-bit library, whose
// offsets count bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <new>

#include "search/match/RegexMatcher.h"

namespace trovex::edit {

namespace {

// Plain ASCII ranges, so the result does not change with the locale.
bool IsNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The group a reference names (digits, or a name the pattern has), or -1 with *message set.
int GroupOf(std::string_view ref, const pcre2_code* code, uint32_t capture_count,
            std::string* message)
{
    // Needs a non-empty reference, which ForRegex checks before the call.
    if (IsDigit(ref[0])) {
        uint64_t number = 0;
        for (const char c : ref) {
            if (!IsDigit(c)) {
                *message = "invalid group reference";
                return -1;
            }
            number = number * 10 + static_cast<uint64_t>(c - '0');
            // Checked at every digit, so the number stays small however many digits follow. With
            // two groups, `$12` reaches 12 and is refused; it is not read as group 1 and a 2,
            // which has to be written `${1}2`.
            if (number > capture_count) {
                *message = "no such capture group";
                return -1;
            }
        }
        return static_cast<int>(number);
    }
    // PCRE2 wants a name ended by a null byte, which a view into the text does not have.
    const std::string name(ref);
    const int number =
        pcre2_substring_number_from_name(code, reinterpret_cast<PCRE2_SPTR>(name.c_str()));
    // A negative result also covers a name shared by several groups, which has no single number.
    if (number <= 0) {
        *message = "no such named group";
        return -1;
    }
    return number;
}

// The reference after a '$' at text[i] (i at the '$'), as PCRE2 reads it; sets *end past it.
// Empty with *message set when what follows the '$' is none.
std::string_view ReferenceAt(std::string_view text, size_t i, size_t* end, std::string* message)
{
    size_t j = i + 1;
    if (j < text.size() && text[j] == '{') {
        const size_t close = text.find('}', j + 1);
        if (close == std::string_view::npos || close == j + 1) {
            *message = "unterminated or empty ${...}";
            return {};
        }
        *end = close + 1;
        // For `a${12}b` the '$' is at 1 and the '}' at 5: the reference is the two bytes from 3,
        // and *end is 6.
        return text.substr(j + 1, close - j - 1);
    }
    // The first byte decides how far the reference runs: `$1abc` is group 1 followed by `abc`,
    // while `$abc1` is the name `abc1`.
    const bool digits = j < text.size() && IsDigit(text[j]);
    while (j < text.size() && (digits ? IsDigit(text[j]) : IsNameByte(text[j]))) {
        ++j;
    }
    if (j == i + 1) {
        *message = "a '$' must be followed by a group, '{' or '$' (write $$ for a dollar)";
        return {};
    }
    *end = j;
    return text.substr(i + 1, j - i - 1);
}

}  // namespace

std::unique_ptr<Replacement> Replacement::Literal(std::string_view text)
{
    // matcher_ stays null, which is how Expand knows a literal. A failed allocation gives a null
    // result.
    std::unique_ptr<Replacement> replacement(new (std::nothrow) Replacement);
    if (replacement) {
        replacement->text_.assign(text);
    }
    return replacement;
}

std::unique_ptr<Replacement> Replacement::ForRegex(std::string_view text,
                                                   const match::RegexMatcher& matcher,
                                                   ReplacementError* error)
{
    std::unique_ptr<Replacement> replacement(new (std::nothrow) Replacement);
    if (!replacement) {
        return nullptr;
    }
    const pcre2_code* code = matcher.code();
    uint32_t capture_count = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &capture_count);
    std::string literal;
    bool has_group = false;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '$') {
            literal.push_back(text[i++]);
            continue;
        }
        // Handled before ReferenceAt, which takes a second '$' for an error.
        if (i + 1 < text.size() && text[i + 1] == '$') {
            literal.push_back('$');
            i += 2;
            continue;
        }
        std::string message;
        size_t end = 0;
        const std::string_view ref = ReferenceAt(text, i, &end, &message);
        const int group = ref.empty() ? -1 : GroupOf(ref, code, capture_count, &message);
        if (group < 0) {
            if (error != nullptr) {
                *error = {message, i};
            }
            return nullptr;
        }
        // The literal is pushed even when empty. `x$1y` becomes `x`, group 1, `y`.
        replacement->pieces_.push_back({std::move(literal), -1});
        replacement->pieces_.push_back({{}, group});
        // A moved-from string has unspecified contents, so it is emptied before it gathers the
        // next literal.
        literal.clear();
        has_group = true;
        i = end;
    }
    replacement->pieces_.push_back({std::move(literal), -1});
    replacement->matcher_ = &matcher;
    // A text with only `$$` escapes is still constant. Its bytes are in the single literal piece,
    // not in text_, and Expand still matches the hit before it writes them.
    replacement->constant_ = !has_group;
    return replacement;
}

Replacement::~Replacement() = default;

bool Replacement::Expand(std::string_view line, size_t column, size_t length,
                         std::string* out) const
{
    if (matcher_ == nullptr) {
        out->append(text_);
        return true;
    }
    // Written as a subtraction because column + length could wrap. In a line of 10 bytes, column 8
    // leaves room for a length of 2, not 3.
    if (column > line.size() || length > line.size() - column) {
        return false;
    }
    const pcre2_code* code = matcher_->code();
    // Made for each call, so threads sharing this object never share match results. Sized from the
    // pattern, it has room for every group.
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    bool matched = false;
    if (data != nullptr && context != nullptr) {
        const match::RegexLimits& limits = matcher_->limits();
        pcre2_set_match_limit(context, limits.match_limit);
        pcre2_set_depth_limit(context, limits.depth_limit);
        pcre2_set_heap_limit(context, limits.heap_limit_kib);
        // Anchored at the hit's column, with the line before it in view: the same match the
        // search found there, groups and all.
        const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(),
                                   column, PCRE2_ANCHORED, data, context);
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        // rc is one more than the highest group that matched, and negative on no match or an
        // exceeded limit. Nothing is appended before this test passes, so a false return leaves
        // *out as it was.
        matched = rc > 0 && ovector[0] == column && ovector[1] == column + length;
        if (matched) {
            // With `(a)|(b)`, a hit on `a` gives rc 2, so `$2` fails the first test; a hit on `b`
            // gives rc 3 with group 1 unset. Both insert nothing.
            for (const Piece& piece : pieces_) {
                if (piece.group < 0) {
                    out->append(piece.literal);
                } else if (piece.group < rc && ovector[2 * piece.group] != PCRE2_UNSET) {
                    // Offsets count from the start of the line, not from the hit, so column is not
                    // added.
                    const size_t from = ovector[2 * piece.group];
                    out->append(line.substr(from, ovector[2 * piece.group + 1] - from));
                }
            }
        }
    }
    // Reached on failure too; both calls accept null.
    pcre2_match_context_free(context);
    pcre2_match_data_free(data);
    return matched;
}

}  // namespace trovex::edit
