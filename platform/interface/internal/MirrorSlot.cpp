#include "platform/interface/internal/MirrorSlot.h"

#include <atomic>

#include "platform/interface/internal/ViewMirror.h"

namespace kit_internal {
namespace {
std::atomic<uint64> next_token{1};
}

MirrorSlot::MirrorSlot() : token_(next_token.fetch_add(1)) {}

MirrorSlot::~MirrorSlot()
{
    // Normally the last owner is a queued closure, so this runs on the GUI thread. Should a kit
    // thread drop the last reference to a live mirror, its widgets still die on the GUI thread.
    if (mirror_ && !IsGuiThread()) {
        std::shared_ptr<ViewMirror> doomed(mirror_.release());
        PostToGui([doomed] {});
    }
}

void MirrorSlot::ResetMirror()
{
    mirror_.reset();
}

void MirrorSlot::SetMirror(std::unique_ptr<ViewMirror> mirror)
{
    // The old mirror goes first, so its widget never coexists with the new one's.
    mirror_.reset();
    mirror_ = std::move(mirror);
}

}  // namespace kit_internal
