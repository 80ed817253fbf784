/*
 * Runs the window's side of a two-thread scheme: frame, children, title and shortcuts live here,
 * and the widgets on the GUI thread are built and changed by queued closures. AttachView and
 * DetachView bring a whole subtree in or out, keeping handlers, tokens and widgets in step. In the
 * other direction, HandleWindowInput takes the window's moves, resizes and shortcuts, and
 * HandleViewInput passes a view's input on by its token. A slot shared by both sides stands for
 * each widget, so a queued closure can find that it has gone.
 */
#include "platform/interface/BWindow.h"

#include <algorithm>

#include "platform/appkit/internal/AppLink.h"
#include "platform/appkit/internal/LooperCore.h"
#include "platform/interface/BMenuBar.h"
#include "platform/interface/BView.h"
#include "platform/interface/internal/GuiQueue.h"
#include "platform/interface/internal/KitUnits.h"
#include "platform/interface/internal/MenuSnapshot.h"
#include "platform/interface/internal/MirrorSlot.h"
#include "platform/interface/internal/PlainViewMirror.h"
#include "platform/interface/internal/WindowMirror.h"

using kit_internal::MirrorSlot;
using kit_internal::PostToGui;
using kit_internal::PostToMirror;
using kit_internal::ViewMirror;
using kit_internal::ViewSnapshot;
using kit_internal::WindowMirror;

namespace {

// Parents before children.
void collect_tree(BView* view, std::vector<BView*>* out)
{
    out->push_back(view);
    for (int32 i = 0; i < view->CountChildren(); ++i)
        collect_tree(view->ChildAt(i), out);
}

// Posts the build of `mirror` into `slot` under the mirror in `parent_slot`.
void post_build(const std::shared_ptr<MirrorSlot>& slot,
                const std::shared_ptr<MirrorSlot>& parent_slot, std::unique_ptr<ViewMirror> mirror)
{
    // std::function needs a copyable closure; the box carries the one mirror across.
    auto box = std::make_shared<std::unique_ptr<ViewMirror>>(std::move(mirror));
    PostToGui([slot, parent_slot, box] {
        // A null parent_slot stands for a window, which has no parent; it is kept apart from a
        // slot that has lost its mirror.
        ViewMirror* parent = parent_slot ? parent_slot->Mirror() : nullptr;
        if (parent_slot && parent == nullptr)
            return;  // the parent has gone meanwhile
        (*box)->Build(parent);
        // Stored after Build, so an update that finds a mirror here finds a finished one.
        slot->SetMirror(std::move(*box));
    });
}

}  // namespace

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
                 uint32 /*workspace*/)
    : BLooper(title), title_(title ? title : ""), frame_(frame), type_(type), flags_(flags),
      slot_(std::make_shared<MirrorSlot>())
{
    auto mirror = std::make_unique<WindowMirror>(this, title_, flags_, static_cast<int32>(type_));
    ViewSnapshot snapshot;
    snapshot.token = slot_->Token();
    snapshot.name = title_;
    snapshot.frame = frame_;
    // The widget starts hidden; Show posts the change.
    snapshot.hidden = true;
    snapshot.window = core_;
    mirror->Init(std::move(snapshot));
    post_build(slot_, nullptr, std::move(mirror));
    kit_internal::AppLink::AddWindow(this);
}

BWindow::~BWindow()
{
    for (BView* child : children_) {
        // Detaching clears the child's window_, so its destructor does not call RemoveChild here
        // and erase from children_ under the loop.
        DetachView(child);
        delete child;
    }
    children_.clear();
    // Queued after the children's resets, so the window's widget goes last. The closure shares the
    // slot, which may outlive this object.
    PostToGui([slot = slot_] { slot->ResetMirror(); });
    kit_internal::AppLink::RemoveWindow(this);
}

void BWindow::Show()
{
    if (!Lock())
        return;
    hidden_ = false;
    PostToMirror<WindowMirror>(slot_, [](WindowMirror& mirror) { mirror.ApplyHidden(false); });
    // The first Show starts the message loop; later ones find the thread there and just unhide.
    if (!core_->HasThread())
        Run();
    Unlock();
}

void BWindow::Hide()
{
    if (!Lock())
        return;
    hidden_ = true;
    PostToMirror<WindowMirror>(slot_, [](WindowMirror& mirror) { mirror.ApplyHidden(true); });
    Unlock();
}

void BWindow::Activate(bool active)
{
    if (!active || !Lock())
        return;
    PostToMirror<WindowMirror>(slot_, [](WindowMirror& mirror) { mirror.ApplyActivate(); });
    Unlock();
}

bool BWindow::IsHidden() const
{
    return hidden_;
}

void BWindow::Flush()
{
    kit_internal::RequestTickNow();
}

void BWindow::AddChild(BView* child, BView* before)
{
    if (child == nullptr || child->Parent() != nullptr || child->Window() != nullptr)
        return;
    if (!Lock())
        return;
    auto position = std::find(children_.begin(), children_.end(), before);
    children_.insert(position, child);
    AttachView(child);
    Unlock();
}

bool BWindow::RemoveChild(BView* child)
{
    if (!Lock())
        return false;
    auto position = std::find(children_.begin(), children_.end(), child);
    const bool found = child != nullptr && position != children_.end();
    if (found) {
        children_.erase(position);
        DetachView(child);
    }
    Unlock();
    return found;
}

BView* BWindow::ChildAt(int32 index) const
{
    if (index < 0 || static_cast<size_t>(index) >= children_.size())
        return nullptr;
    return children_[index];
}

int32 BWindow::CountChildren() const
{
    return static_cast<int32>(children_.size());
}

BView* BWindow::FindView(const char* name) const
{
    for (BView* child : children_) {
        if (BView* found = child->FindView(name))
            return found;
    }
    return nullptr;
}

void BWindow::SetTitle(const char* title)
{
    title_ = title ? title : "";
    PostToMirror<WindowMirror>(
        slot_, [title = title_](WindowMirror& mirror) { mirror.ApplyTitle(title); });
}

BRect BWindow::Frame() const
{
    return frame_;
}

BRect BWindow::Bounds() const
{
    return frame_.OffsetToCopy(B_ORIGIN);
}

void BWindow::MoveTo(float x, float y)
{
    // Children's frames are relative to the window, so a move leaves them as they are.
    frame_.OffsetTo(x, y);
    PostToMirror<WindowMirror>(
        slot_, [frame = frame_](WindowMirror& mirror) { mirror.ApplyFrame(frame); });
}

void BWindow::ResizeTo(float width, float height)
{
    // The children follow here already. When the widget later reports the same frame,
    // HandleWindowInput gets 0 for both differences and does not move them again; FrameResized is
    // not called then either.
    const float dw = width - frame_.Width();
    const float dh = height - frame_.Height();
    frame_.right = frame_.left + width;
    frame_.bottom = frame_.top + height;
    PostToMirror<WindowMirror>(
        slot_, [frame = frame_](WindowMirror& mirror) { mirror.ApplyFrame(frame); });
    if (dw != 0.0f || dh != 0.0f)
        FollowResize(children_, dw, dh);
}

bool BWindow::QuitRequested()
{
    return true;
}

void BWindow::Quit()
{
    // Off screen at once; the widget itself goes when the window object does.
    PostToMirror<WindowMirror>(slot_, [](WindowMirror& mirror) { mirror.ApplyHidden(true); });
    BLooper::Quit();
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    BLooper::DispatchMessage(message, handler);
}

void BWindow::MessageReceived(BMessage* message)
{
    BLooper::MessageReceived(message);
}

void BWindow::FrameResized(float /*new_width*/, float /*new_height*/) {}

void BWindow::AttachView(BView* view)
{
    std::vector<BView*> tree;
    // Listed before the hooks run, since AttachedToWindow may add children; such a child is
    // attached by its own AddChild, which finds window_ set.
    collect_tree(view, &tree);
    view->SetWindow(this);
    for (BView* v : tree) {
        AddHandler(v);
        // Input from a widget names its view by this token instead of a pointer, so late input for
        // a removed view finds no entry and is dropped.
        views_by_token_[v->slot_->Token()] = v;
        std::unique_ptr<ViewMirror> mirror = v->MakeMirror();
        if (!mirror)
            mirror = std::make_unique<kit_internal::PlainViewMirror>();
        ViewSnapshot snapshot;
        snapshot.token = v->slot_->Token();
        snapshot.name = v->Name();
        snapshot.frame = v->frame_;
        snapshot.hidden = v->hidden_;
        snapshot.view_color = v->view_color_;
        snapshot.fixed_font = v->font_.IsFixed();
        snapshot.accessible_name = v->accessible_name_;
        snapshot.focused = v->focus_;
        if (v->context_menu_)
            snapshot.context_menu = kit_internal::MenuSnapshot::Take(*v->context_menu_);
        snapshot.window = core_;
        mirror->Init(std::move(snapshot));
        // Parents come first in `tree`, so a parent's build is queued before its children's. A
        // view without a parent goes straight under the window.
        post_build(v->slot_, v->parent_ != nullptr ? v->parent_->slot_ : slot_, std::move(mirror));
    }
    // A view inserted with `before` belongs under siblings whose widgets are older, so the whole
    // order of its parent is sent again. A null parent_ means the window's own children.
    PostRestack(view->parent_);
    for (BView* v : tree) {
        if (v->CountChildren() > 0)
            PostRestack(v);
    }
    // Hooks wait until the whole subtree is registered and its builds are queued, so updates they
    // post come after the builds.
    for (BView* v : tree)
        v->AttachedToWindow();
}

void BWindow::DetachView(BView* view)
{
    std::vector<BView*> tree;
    collect_tree(view, &tree);
    // Hooks come first, while Window() and the handlers are still in place.
    for (BView* v : tree)
        v->DetachedFromWindow();
    // Children first: a widget never outlives the widget it sits in.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        BView* v = *it;
        views_by_token_.erase(v->slot_->Token());
        RemoveHandler(v);
        PostToGui([slot = v->slot_] { slot->ResetMirror(); });
    }
    // Cleared last, for the whole subtree; AddChild refuses a view whose window_ is still set.
    view->SetWindow(nullptr);
}

void BWindow::PostRestack(BView* parent)
{
    const std::vector<BView*>& children = parent != nullptr ? parent->children_ : children_;
    // Later siblings above earlier ones; menu bars above everything else.
    std::vector<std::pair<std::shared_ptr<MirrorSlot>, bool>> order;
    order.reserve(children.size());
    for (BView* child : children)
        order.emplace_back(child->slot_, dynamic_cast<BMenuBar*>(child) != nullptr);
    // raise() puts a widget on top of its siblings, so the last one raised ends highest. For a
    // bar, A and B in that order the calls are A, B, bar. Slots are captured rather than views,
    // which may be deleted before this runs.
    PostToGui([order] {
        for (bool bars : {false, true}) {
            for (const auto& [slot, is_bar] : order) {
                ViewMirror* mirror = slot->Mirror();
                if (is_bar == bars && mirror != nullptr && mirror->Widget() != nullptr)
                    mirror->Widget()->raise();
            }
        }
    });
}

void BWindow::FollowResize(const std::vector<BView*>& children, float dw, float dh)
{
    for (BView* child : children)
        child->FollowParent(dw, dh);
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message)
{
    // Taken over before the checks, so a refused message is deleted too.
    std::unique_ptr<BMessage> owned(message);
    if (key == 0 || !owned || !Lock())
        return;
    // The widget sends this index back when the keys are typed, and HandleWindowInput finds the
    // message by it.
    const int32 index = static_cast<int32>(shortcuts_.size());
    shortcuts_.push_back(std::move(owned));
    PostToMirror<WindowMirror>(slot_, [key, modifiers, index](WindowMirror& mirror) {
        mirror.ApplyShortcut(key, modifiers, index);
    });
    Unlock();
}

void BWindow::SetTabOrder(const std::vector<BView*>& views)
{
    if (!Lock())
        return;
    std::vector<std::shared_ptr<kit_internal::MirrorSlot>> chain;
    for (BView* view : views) {
        // Null entries and views of other windows are skipped; the rest keep their order.
        if (view != nullptr && view->Window() == this)
            chain.push_back(view->Slot());
    }
    PostToMirror<WindowMirror>(
        slot_, [chain = std::move(chain)](WindowMirror& mirror) { mirror.ApplyTabOrder(chain); });
    Unlock();
}

void BWindow::HandleWindowInput(BMessage* input)
{
    int32 shortcut = -1;
    if (input->what == kit_internal::kWindowShortcutTyped &&
        input->FindInt32("index", &shortcut) == B_OK) {
        if (shortcut >= 0 && static_cast<size_t>(shortcut) < shortcuts_.size())
            PostMessage(shortcuts_[shortcut].get());
        return;
    }
    if (input->what != kit_internal::kWindowMovedOrResized)
        return;
    // All four numbers must be there before anything changes, so an incomplete report leaves the
    // frame as it was.
    int32 x = 0, y = 0, width = 0, height = 0;
    if (input->FindInt32("x", &x) != B_OK || input->FindInt32("y", &y) != B_OK ||
        input->FindInt32("width", &width) != B_OK || input->FindInt32("height", &height) != B_OK)
        return;
    const BRect frame = kit_internal::ToUnitRect(QRect(x, y, width, height));
    const float dw = frame.Width() - frame_.Width();
    const float dh = frame.Height() - frame_.Height();
    // Nothing is posted back for the window, since its widget already has this frame. A move alone
    // stores the position and stops; on a resize the children follow before the hook runs, so an
    // override sees their new frames.
    frame_ = frame;
    if (dw != 0.0f || dh != 0.0f) {
        FollowResize(children_, dw, dh);
        FrameResized(frame_.Width(), frame_.Height());
    }
}

void BWindow::HandleViewInput(uint64 token, BMessage* input)
{
    auto it = views_by_token_.find(token);
    if (it == views_by_token_.end())
        return;
    // Context menu picks go to BView itself, so a subclass that overrides HandleMirrorInput need
    // not handle them.
    if (input->what == kit_internal::kInputContextMenuPicked)
        it->second->ContextMenuPicked(input);
    else
        it->second->HandleMirrorInput(input);
}
