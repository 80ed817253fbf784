/*
 * Holds the tree of views and each view's state, and passes that state on to the widgets. A setter
 * stores the new value and then posts it to the GUI thread; BWindow::AttachView reads the same
 * fields when it prepares the widget, so values set before attaching are not lost. Size changes
 * run down the tree: SetFrame tells the children the difference, FollowParent applies it by the
 * child's resizing mode and calls SetFrame again. Adding and removing children changes the tree
 * here, while the window, if there is one, handles widgets and hooks.
 */
#include "platform/interface/BView.h"

#include <algorithm>
#include <cstring>

#include "platform/interface/BMenu.h"
#include "platform/interface/BMenuItem.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/internal/MenuSnapshot.h"
#include "platform/interface/internal/MirrorSlot.h"
#include "platform/interface/internal/PlainViewMirror.h"
#include "platform/interface/internal/ViewMirror.h"

using kit_internal::PostToMirror;
using kit_internal::ViewMirror;

namespace {

// How far one edge of a view moves when its parent grows by `delta`, by the edge's rule: a rule
// of the parent's left/top edge keeps it, right/bottom moves it all the way, centre half-way.
float edge_shift(uint32 rule, float delta)
{
    switch (rule) {
    case 3:  // bottom
    case 4:  // right
        return delta;
    case 5:  // centre
        return delta / 2.0f;
    default:  // left, top, none
        return 0.0f;
    }
}

}  // namespace

BView::BView(BRect frame, const char* name, uint32 resizing_mode, uint32 flags)
    : BHandler(name), slot_(std::make_shared<kit_internal::MirrorSlot>()), frame_(frame),
      resizing_mode_(resizing_mode), flags_(flags)
{
}

BView::~BView()
{
    // Deleting a view that is still in a tree takes it out first (its mirror goes with it).
    if (parent_ != nullptr)
        parent_->RemoveChild(this);
    else if (window_ != nullptr)
        window_->RemoveChild(this);
    for (BView* child : children_) {
        // Without this the child's destructor would call RemoveChild on this view and erase from
        // children_ while the loop walks it.
        child->parent_ = nullptr;
        delete child;
    }
    children_.clear();
}

void BView::MakeFocus(bool focus)
{
    // Remembered even without a window: AttachView puts it in the widget's snapshot.
    focus_ = focus;
    if (focus)
        PostToMirror<ViewMirror>(*this, [](ViewMirror& m) { m.ApplyFocus(); });
}

void BView::SetContextMenu(BMenu* menu)
{
    context_menu_.reset(menu);
    ContextMenuChanged();
}

void BView::ContextMenuChanged()
{
    // The items are copied on this side, so the GUI thread works on the copy rather than on the
    // BMenu. Without a menu an empty list is sent.
    std::vector<kit_internal::MenuItemState> items;
    if (context_menu_)
        items = kit_internal::MenuSnapshot::Take(*context_menu_);
    PostToMirror<ViewMirror>(*this, [items = std::move(items)](ViewMirror& m) mutable {
        m.ApplyContextMenu(std::move(items));
    });
}

void BView::ContextMenuPicked(BMessage* input)
{
    int64 id = 0;
    if (!context_menu_ || window_ == nullptr || input->FindInt64("item", &id) != B_OK)
        return;
    // The pick names an item by id, since the menu may have changed between the click and this
    // message. An item that is gone, disabled by now or without a message posts nothing.
    for (int32 i = 0; i < context_menu_->CountItems(); ++i) {
        BMenuItem* item = context_menu_->ItemAt(i);
        if (item->Id() == static_cast<uint64>(id)) {
            if (item->IsEnabled() && item->Message() != nullptr)
                window_->PostMessage(item->Message());
            return;
        }
    }
}

void BView::AddChild(BView* child, BView* before)
{
    if (child == nullptr || child == this || child->parent_ != nullptr || child->window_ != nullptr)
        return;
    // A null or unknown `before` gives end(), so the child goes last.
    auto position = std::find(children_.begin(), children_.end(), before);
    children_.insert(position, child);
    child->parent_ = this;
    if (window_ != nullptr && window_->Lock()) {
        window_->AttachView(child);
        window_->Unlock();
    }
}

bool BView::RemoveChild(BView* child)
{
    auto position = std::find(children_.begin(), children_.end(), child);
    if (child == nullptr || position == children_.end())
        return false;
    children_.erase(position);
    // Cleared before the detach, so in DetachedFromWindow the removed view has no Parent() but
    // still has its Window().
    child->parent_ = nullptr;
    if (window_ != nullptr && window_->Lock()) {
        window_->DetachView(child);
        window_->Unlock();
    }
    return true;
}

bool BView::RemoveSelf()
{
    if (parent_ != nullptr)
        return parent_->RemoveChild(this);
    if (window_ != nullptr)
        return window_->RemoveChild(this);
    return false;
}

BView* BView::ChildAt(int32 index) const
{
    if (index < 0 || static_cast<size_t>(index) >= children_.size())
        return nullptr;
    return children_[index];
}

int32 BView::CountChildren() const
{
    return static_cast<int32>(children_.size());
}

BView* BView::FindView(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // Depth first, this view before its children; with equal names the first one found wins.
    if (std::strcmp(Name(), name) == 0)
        return const_cast<BView*>(this);
    for (BView* child : children_) {
        if (BView* found = child->FindView(name))
            return found;
    }
    return nullptr;
}

BRect BView::Bounds() const
{
    return frame_.OffsetToCopy(B_ORIGIN);
}

void BView::MoveTo(float x, float y)
{
    BRect frame = frame_;
    frame.OffsetTo(x, y);
    SetFrame(frame);
}

void BView::ResizeTo(float width, float height)
{
    SetFrame(BRect(frame_.left, frame_.top, frame_.left + width, frame_.top + height));
}

void BView::SetFrame(BRect frame)
{
    // Taken before frame_ is overwritten. Child frames are relative to this view, so a plain move
    // gives 0 for both and leaves them alone. FrameResized is not called from here, so MoveTo and
    // ResizeTo do not trigger the view's own hook.
    const float dw = frame.Width() - frame_.Width();
    const float dh = frame.Height() - frame_.Height();
    frame_ = frame;
    PostToMirror<ViewMirror>(*this, [frame](ViewMirror& mirror) { mirror.ApplyFrame(frame); });
    if (dw != 0.0f || dh != 0.0f) {
        for (BView* child : children_)
            child->FollowParent(dw, dh);
    }
}

void BView::FollowParent(float dw, float dh)
{
    const uint32 mode = resizing_mode_;
    BRect frame = frame_;
    // Each edge has four bits of the mode, from the high end: top, left, bottom, right. With
    // 0x1234 the top and left edges stay while bottom and right move by the full delta, so a view
    // from 0 to 100 in a parent that grows by 10 ends at 110.
    frame.left += edge_shift((mode >> 8) & 0xF, dw);
    frame.right += edge_shift(mode & 0xF, dw);
    frame.top += edge_shift((mode >> 12) & 0xF, dh);
    frame.bottom += edge_shift((mode >> 4) & 0xF, dh);
    if (frame == frame_)
        return;
    // Compared before SetFrame replaces frame_. The hook runs after the children have followed, so
    // an override may place them itself, as BSplitView does.
    const bool resized = frame.Width() != frame_.Width() || frame.Height() != frame_.Height();
    SetFrame(frame);
    if (resized && (flags_ & B_FRAME_EVENTS) != 0)
        FrameResized(frame_.Width(), frame_.Height());
}

void BView::SetViewColor(rgb_color color)
{
    view_color_ = color;
    PostToMirror<ViewMirror>(*this, [color](ViewMirror& mirror) { mirror.ApplyViewColor(color); });
}

void BView::SetAccessibleName(const char* name)
{
    accessible_name_ = name != nullptr ? name : "";
    PostToMirror<ViewMirror>(
        *this, [name = accessible_name_](ViewMirror& mirror) { mirror.ApplyAccessibleName(name); });
}

void BView::SetFont(const BFont* font)
{
    font_ = font != nullptr ? *font : BFont::kPlain;
    const bool fixed = font_.IsFixed();
    PostToMirror<ViewMirror>(*this, [fixed](ViewMirror& mirror) { mirror.ApplyFont(fixed); });
}

void BView::Show()
{
    hidden_ = false;
    PostToMirror<ViewMirror>(*this, [](ViewMirror& mirror) { mirror.ApplyHidden(false); });
}

void BView::Hide()
{
    hidden_ = true;
    PostToMirror<ViewMirror>(*this, [](ViewMirror& mirror) { mirror.ApplyHidden(true); });
}

void BView::AttachedToWindow() {}

void BView::DetachedFromWindow() {}

void BView::FrameResized(float /*new_width*/, float /*new_height*/) {}

std::unique_ptr<kit_internal::ViewMirror> BView::MakeMirror() const
{
    return std::make_unique<kit_internal::PlainViewMirror>();
}

void BView::HandleMirrorInput(BMessage* /*input*/) {}

void BView::SetWindow(BWindow* window)
{
    window_ = window;
    for (BView* child : children_)
        child->SetWindow(window);
}
