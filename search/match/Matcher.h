#pragma once

#include <memory>

#include "search/match/FileSearcher.h"

namespace trovex::match {

// What one search looks for, compiled once when the search starts. Immutable afterwards, so
// every thread of the search may share it; each thread searches through a FileSearcher of its
// own.
class Matcher {
  public:
    virtual ~Matcher() = default;

    // A searcher for one thread. Null when memory is short.
    virtual std::unique_ptr<FileSearcher> NewSearcher() const = 0;
};

}  // namespace trovex::match
