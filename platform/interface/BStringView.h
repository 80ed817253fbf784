#pragma once
// A view that shows one line of text. A text too long for the view is shortened in the middle, so
// that both its start and its end show; a part of it may be kept whole, so that only what follows
// is shortened. Assistive tools read the text as the view's name and hear of each change.

#include <string>

#include "platform/interface/BView.h"

class BStringView : public BView {
  public:
    BStringView(BRect frame, const char* name, const char* text,
                uint32 resizing_mode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
    ~BStringView() override;

    // Copies the text; null counts as "". The widget follows only when the text changed.
    void SetText(const char* text);
    // As SetText, and the first `whole_prefix` bytes of the text always show whole (cut at the
    // end only when even they do not fit); only what follows is shortened.
    void SetText(const char* text, size_t whole_prefix);
    // Tells assistive tools to read the text now, as an alert (the end of a task).
    void Announce();
    const char* Text() const { return text_.c_str(); }

    std::unique_ptr<kit_internal::ViewMirror> MakeMirror() const override;

  private:
    std::string text_;         // guarded by the window lock
    size_t whole_prefix_ = 0;  // likewise
};
