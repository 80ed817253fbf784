/*
 * Keeps the text on the kit side and gives the widget copies of it: MakeMirror passes the current
 * text when the view enters a window, and SetText posts later changes.
 */
#include "platform/interface/BStringView.h"

#include "platform/interface/internal/StringViewMirror.h"

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizing_mode,
                         uint32 flags)
    : BView(frame, name, resizing_mode, flags), text_(text != nullptr ? text : "")
{
}

BStringView::~BStringView() = default;

void BStringView::SetText(const char* text)
{
    std::string next = text != nullptr ? text : "";
    if (next == text_)
        return;
    text_ = std::move(next);
    // The closure carries its own copy because it runs later on the GUI thread, where text_ must
    // not be read.
    kit_internal::PostToMirror<kit_internal::StringViewMirror>(
        *this, [text = text_](kit_internal::StringViewMirror& m) { m.ApplyText(text); });
}

std::unique_ptr<kit_internal::ViewMirror> BStringView::MakeMirror() const
{
    return std::make_unique<kit_internal::StringViewMirror>(text_);
}
