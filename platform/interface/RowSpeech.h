#pragma once
// How a list's rows read aloud (BOutlineListView::SetRowSpeech): the name a screen reader gives a
// row, worked out from the row's text and, for a row under another, its parent row's text. A list
// without one reads each row's text as it is.
//
// Threads: Speak is called on the GUI thread as assistive tools ask, and may be called on any
// other at the same time; an object must not change once it is handed to a list (lists share it
// by shared_ptr and let go of it on any thread).

#include <string>

struct RowText;

class RowSpeech {
  public:
    virtual ~RowSpeech() = default;
    // The row's spoken name. `parent` is null for a top-level row.
    virtual std::string Speak(const RowText& row, const RowText* parent) const = 0;
};
