#include "platform/interface/BMenuBar.h"

#include <cmath>

#include "platform/interface/BMenuItem.h"
#include "platform/interface/internal/KitUnits.h"
#include "platform/interface/internal/MenuBarMirror.h"
#include "platform/interface/internal/MenuSnapshot.h"

namespace {

// Room a title takes beyond its text, and the bar beyond its titles, in units. Generous against
// the style's own padding (Fusion: 8 px per title, 6 px before the first).
constexpr float kTitlePadding = 6.0f;
constexpr float kBarPadding = 8.0f;
constexpr float kBarVerticalPadding = 6.0f;

}  // namespace

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizing_mode, menu_layout layout,
                   bool resize_to_fit)
    : BMenu(frame, name, resizing_mode, B_WILL_DRAW | B_FRAME_EVENTS, layout),
      resize_to_fit_(resize_to_fit)
{
    ItemsChanged();
}

BMenuBar::~BMenuBar() = default;

std::unique_ptr<kit_internal::ViewMirror> BMenuBar::MakeMirror() const
{
    return std::make_unique<kit_internal::MenuBarMirror>(kit_internal::MenuSnapshot::Take(*this),
                                                         IsEnabled());
}

void BMenuBar::ItemsChanged()
{
    if (resize_to_fit_) {
        float width = kBarPadding;
        for (int32 i = 0; i < CountItems(); ++i)
            width += std::ceil(kit_internal::TextWidthUnits(ItemAt(i)->Label())) + kTitlePadding;
        const float height = std::ceil(kit_internal::LineHeightUnits() + kBarVerticalPadding);
        ResizeTo(width, height);
    }
    BMenu::ItemsChanged();
}
