/*
 * Builds the replacement for one search and applies it to single rows. Make copies the search and
 * the text, then either takes the text literally or compiles the pattern again and checks the text
 * against it, so a caller gets a complete object or null. Rewrite only reads that state.
 */
#include "results/ReplacePreview.h"

#include "results/MatchEntry.h"

using trovex::edit::Replacement;
using trovex::edit::ReplacementError;
using trovex::match::RegexError;
using trovex::match::RegexMatcher;

std::shared_ptr<const ReplacePreview>
ReplacePreview::Make(const SearchedPattern& searched, std::string_view text, std::string* problem)
{
    std::shared_ptr<ReplacePreview> preview(new ReplacePreview());
    preview->searched_ = searched;
    preview->text_ = std::string(text);
    if (!searched.regex) {
        preview->replacement_ = Replacement::Literal(text);
        return preview;
    }
    RegexError regex_error;
    preview->matcher_ = RegexMatcher::Compile(
        searched.pattern, {searched.ignore_case, searched.whole_word}, &regex_error);
    if (preview->matcher_ == nullptr) {
        *problem = "The pattern does not compile: " + regex_error.message;
        return nullptr;
    }
    ReplacementError error;
    preview->replacement_ = Replacement::ForRegex(text, *preview->matcher_, &error);
    // The offset counts from 0 and the message from 1: offset 4 reads "at 5".
    if (preview->replacement_ == nullptr) {
        *problem = "Replace with: " + error.message + " at " + std::to_string(error.offset + 1);
        return nullptr;
    }
    return preview;
}

bool ReplacePreview::Rewrite(const RowText& row, std::string* out) const
{
    if ((row.tag & kFileRowTag) != 0 || row.mark_length == 0)
        return false;
    // Text and mark are both counted from the line's start: with start 4 and mark_offset 10,
    // Expand gets the row from byte 4 and offset 6.
    const size_t start = MatchEntry::LineStart(row);
    if (row.mark_offset < start)
        return false;
    out->clear();
    return replacement_->Expand(row.View().substr(start), row.mark_offset - start, row.mark_length,
                                out);
}
