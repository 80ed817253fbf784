/*
 * Holds a line of text and hands each change to its widget as a queued update. MakeMirror starts a
 * new widget from the same fields, so text set before attaching shows too.
 */
#include "platform/interface/BStringView.h"

#include <algorithm>

#include "platform/interface/internal/StringViewMirror.h"

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizing_mode,
                         uint32 flags)
    : BView(frame, name, resizing_mode, flags), text_(text != nullptr ? text : "")
{
}

BStringView::~BStringView() = default;

void BStringView::SetText(const char* text)
{
    SetText(text, 0);
}

void BStringView::SetText(const char* text, size_t whole_prefix)
{
    std::string next = text != nullptr ? text : "";
    // Clamped before the comparison, so for "abc" a prefix of 3 and one of 10 count as the same
    // and post nothing new.
    whole_prefix = std::min(whole_prefix, next.size());
    if (next == text_ && whole_prefix == whole_prefix_)
        return;
    text_ = std::move(next);
    whole_prefix_ = whole_prefix;
    // The closure runs later on the GUI thread, so it carries copies.
    kit_internal::PostToMirror<kit_internal::StringViewMirror>(
        *this, [text = text_, whole_prefix](kit_internal::StringViewMirror& m) {
            m.ApplyText(text, whole_prefix);
        });
}

void BStringView::Announce()
{
    kit_internal::PostToMirror<kit_internal::StringViewMirror>(
        *this, [](kit_internal::StringViewMirror& m) { m.Announce(); });
}

std::unique_ptr<kit_internal::ViewMirror> BStringView::MakeMirror() const
{
    return std::make_unique<kit_internal::StringViewMirror>(text_, whole_prefix_);
}
