/*
 * Recovers an entry's line and line number by parsing its row's stored label on every call; tags
 * are checked first, so a path is never parsed as a number.
 */
#include "results/MatchEntry.h"

namespace {

// Where a hit row's line starts, past the number and its three spaces; `number` gets the number.
const char* AfterLineNumber(const char* label, int64_t* number)
{
    while (*label == ' ')
        ++label;
    const bool negative = *label == '-';
    if (negative)
        ++label;
    // Unsigned, so that the most negative int64_t, whose magnitude no int64_t holds, still reads
    // back through the wrapping negation.
    uint64_t value = 0;
    while (*label >= '0' && *label <= '9')
        value = value * 10 + static_cast<uint64_t>(*label++ - '0');
    *number = static_cast<int64_t>(negative ? 0 - value : value);
    // Stops after three so that the line's own indentation survives: in "  42     x" the line
    // starts at byte 7 and is "  x".
    for (int spaces = 0; spaces < 3 && *label == ' '; ++spaces)
        ++label;
    return label;
}

}  // namespace

const char* MatchEntry::text() const
{
    const RowText* label = item.StoredText();
    if (label == nullptr)
        return "";
    // Must come before the kFileRowTag test: such a row carries both tags and would otherwise
    // yield the path as shown.
    if (label->tag & kGivenTextTag)
        return label->Text() + label->length + 1;
    if (label->tag & kFileRowTag)
        return label->Text();
    int64_t number = 0;
    return AfterLineNumber(label->Text(), &number);
}

std::string_view MatchEntry::text_view() const
{
    const RowText* label = item.StoredText();
    if (label == nullptr || (label->tag & kFileRowTag) != 0)
        return text();  // a path, which holds no NUL
    const size_t start = LineStart(*label);
    // Cut by length, so bytes after a NUL in the line are kept.
    return label->View().substr(start);
}

int64_t MatchEntry::line_number() const
{
    const RowText* label = item.StoredText();
    if (label == nullptr || (label->tag & kFileRowTag) != 0)
        return 0;
    int64_t number = 0;
    AfterLineNumber(label->Text(), &number);
    return number;
}

size_t MatchEntry::LineStart(const RowText& label)
{
    if (label.tag & kFileRowTag)
        return 0;
    int64_t number = 0;
    return static_cast<size_t>(AfterLineNumber(label.Text(), &number) - label.Text());
}
