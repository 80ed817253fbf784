#pragma once
// What a list's marked rows preview in place of their marks (BOutlineListView::SetRowRewrite):
// the text that is to replace a row's marked occurrence. The row then shows the occurrence struck
// out and the new text after it.
//
// Threads: Rewrite is called on the GUI thread as rows paint, and may be called on any other at
// the same time; an object must not change once it is handed to a list (lists share it by
// shared_ptr and let go of it on any thread).

#include <string>

struct RowText;

class RowRewrite {
  public:
    virtual ~RowRewrite() = default;
    // Sets *out to the text that replaces `row`'s marked occurrence; false when the row is to
    // show no change (it has no mark, or the new text cannot be worked out from what the row
    // holds).
    virtual bool Rewrite(const RowText& row, std::string* out) const = 0;
};
