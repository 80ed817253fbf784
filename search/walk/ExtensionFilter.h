#pragma once
// The extension limit of one search, its list split once: with the limit on and at least one
// token typed, only paths whose extension (the text after the last full stop of the whole path)
// is one of the tokens pass. Immutable once built; any thread may ask it at once.

#include <string>
#include <string_view>
#include <vector>

namespace trovex::walk {

class ExtensionFilter {
  public:
    // Every path passes.
    ExtensionFilter() = default;
    // `list` as typed: tokens are the runs of characters other than " .-,;:*", so "*.c, *.h"
    // holds "c" and "h". With `limit` off, or an empty list, every path passes.
    ExtensionFilter(bool limit, std::string_view list);

    // True when the entry at `path` is to be scanned. A path that holds a full stop in its last
    // component may be given as that component alone: the answer is the same.
    bool Passes(std::string_view path) const;
    // True when every path passes, so no path needs to be looked at.
    bool PassesAll() const { return !limited_; }

  private:
    bool limited_ = false;
    std::vector<std::string> tokens_;  // empty while limited: nothing passes
};

}  // namespace trovex::walk
