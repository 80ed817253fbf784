#pragma once
// The text a replace writes in place of each hit, and the result list's preview of it: the
// engine's Replacement (literal, or expanded per hit from the searched pattern when it was a
// regular expression) together with the matcher it expands from, and the RowRewrite that shows
// it on every hit row.
//
// Threads: immutable once made; shared (shared_ptr) by the result window, the list's widget that
// paints the rows (GUI thread) and the replace's worker thread, which may all use it at once.

#include <memory>
#include <string>
#include <string_view>

#include "platform/interface/RowRewrite.h"
#include "results/SearchedPattern.h"
#include "search/edit/Replacement.h"
#include "search/match/RegexMatcher.h"

class ReplacePreview : public RowRewrite {
  public:
    // The replacement of `text` for the hits of `searched`; null with *problem set when the text
    // (or the pattern, which compiled for the search) is not valid.
    static std::shared_ptr<const ReplacePreview> Make(const SearchedPattern& searched,
                                                      std::string_view text, std::string* problem);

    // A hit row's new text; false for a file row and for a hit the pattern no longer matches
    // where the row has it.
    bool Rewrite(const RowText& row, std::string* out) const override;

    const trovex::edit::Replacement& replacement() const { return *replacement_; }
    const std::string& text() const { return text_; }
    // The search whose hits it replaces.
    const SearchedPattern& searched() const { return searched_; }

  private:
    ReplacePreview() = default;

    SearchedPattern searched_;
    std::string text_;
    // Declared first, so that it outlives the replacement that refers to it.
    std::unique_ptr<trovex::match::RegexMatcher> matcher_;
    std::unique_ptr<trovex::edit::Replacement> replacement_;
};
