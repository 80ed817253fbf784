#include "platform/interface/internal/OutlineListMirror.h"

#include <QScrollBar>
#include <algorithm>
#include <chrono>

#include "platform/appkit/BMessage.h"
#include "platform/interface/internal/GuiQueue.h"
#include "platform/interface/internal/OutlineListInput.h"
#include "platform/memory/Discard.h"

namespace kit_internal {

namespace {

// Handing rows to the background thread costs more than freeing a few.
constexpr size_t kDiscardAbove = 4096;

// A row whose text is stored alone owns one reference to the text's arena (see Keep).
void DropRowText(const RowText* text)
{
    if (text != nullptr && text->alone)
        TextArenaRef::Adopt(TextArena::OwnerOf(text));
}

void DropRowTexts(const OutlineRows& rows)
{
    for (int32 row = 0; row < rows.Count(); ++row)
        DropRowText(rows.Text(row));
}

void Release(OutlineRows rows, std::vector<TextArenaRef> arenas)
{
    if (rows.Count() <= static_cast<int32>(kDiscardAbove) && arenas.empty()) {
        DropRowTexts(rows);
        return;
    }
    // An arena may hold a million texts; its blocks go back to the system off this thread.
    DiscardLater(
        [rows = std::make_shared<OutlineRows>(std::move(rows)),
         arenas = std::make_shared<std::vector<TextArenaRef>>(std::move(arenas))]() mutable {
            DropRowTexts(*rows);
            rows.reset();
            arenas.reset();
        });
}

}  // namespace

OutlineListMirror::OutlineListMirror(std::shared_ptr<ListBatch> batch, OutlineSnapshot snapshot,
                                     list_view_type type)
    : batch_(std::move(batch)), initial_(std::move(snapshot)), type_(type)
{
}

OutlineListMirror::~OutlineListMirror()
{
    if (tick_hook_ >= 0)
        RemoveTickHook(tick_hook_);
    if (view_) {
        // The view outlives this object by a moment (the base class deletes it): it must not
        // call back into a mirror that is going.
        view_->SetSelectionHandler(nullptr);
        view_->SetExpandHandler(nullptr);
        view_->SetInvokeHandler(nullptr);
        view_->SetCheckHandler(nullptr);
        Release(view_->Rows().TakeAll(), std::move(arenas_));
    } else {
        Release(std::move(initial_.rows), std::move(arenas_));
    }
}

QWidget* OutlineListMirror::CreateWidget(QWidget* parent)
{
    auto* view = new OutlineView(
        parent, type_ == B_MULTIPLE_SELECTION_LIST);  // owned by `parent` and the base
    view_ = view;
    // A bare list has no scroll bars; a scroll view around it sets them as asked.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);

    epoch_ = initial_.epoch;
    for (TextArenaRef& arena : initial_.arenas)
        Keep(std::move(arena));
    view->Rows() = std::move(initial_.rows);
    view->SetQuietPrefix(std::move(initial_.quiet_prefix));
    view->SetCheckMarks(initial_.check_marks);
    view->SetRowRewrite(std::move(initial_.rewrite));
    view->SetRowSpeech(std::move(initial_.speech));
    for (size_t i = 0; i < initial_.selection.size(); ++i)
        SelectFromKit(initial_.selection[i], i > 0);
    initial_ = OutlineSnapshot();
    view->RowsChanged();

    view->SetSelectionHandler([this] { SendSelection(); });
    view->SetExpandHandler([this](int32 row, bool expanded) { SendExpanded(row, expanded); });
    view->SetInvokeHandler([this](int32 row) { SendInvoke(row); });
    view->SetCheckHandler(
        [this](const std::vector<int32>& rows, bool checked) { SendChecked(rows, checked); });

    tick_hook_ = AddTickHook([this] { OnTick(); });
    if (!batch_->Empty())
        RequestTick();
    return view;
}

void OutlineListMirror::OnTick()
{
    ApplyPending(IsDrainingGui() ? 0.0 : kSliceMs);
}

void OutlineListMirror::FlushNow()
{
    ApplyPending(0.0);
}

void OutlineListMirror::ApplyPending(double slice_ms)
{
    if (!view_)
        return;
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::microseconds(static_cast<int64>(slice_ms * 1000.0));
    // The clock is read every so many ops: an op costs nanoseconds, a clock read a few dozen.
    constexpr int kOpsPerClockRead = 32;
    int until_clock = kOpsPerClockRead;
    bool applied = false;
    bool out_of_time = false;
    while (!out_of_time) {
        // What was taken goes first; the batch keeps what came since, in order after it.
        if (!pending_ || next_pending_ == pending_->ops.size()) {
            batch_->Recycle(std::move(pending_));
            next_pending_ = 0;
            pending_ = batch_->Take();
            if (!pending_)
                break;
        }
        applied = true;
        while (next_pending_ < pending_->ops.size() && !out_of_time) {
            Apply(pending_->ops[next_pending_++]);
            if (slice_ms > 0 && --until_clock == 0) {
                until_clock = kOpsPerClockRead;
                out_of_time = Clock::now() >= deadline;
            }
        }
    }
    if (applied)
        view_->RowsChanged();
    if (out_of_time)
        RequestTick();
}

void OutlineListMirror::Apply(ListOp& op)
{
    OutlineRows& rows = view_->Rows();
    switch (op.kind) {
    case ListOp::Kind::kInsert:
        rows.Insert(op.row, OutlineRows::NewRow{op.text, op.serial, op.level, op.flag});
        break;
    case ListOp::Kind::kRemove:
        if (op.row >= 0 && op.row < rows.Count()) {
            for (int32 row = op.row, end = rows.SubtreeEnd(op.row); row < end; ++row)
                DropRowText(rows.Text(row));
        }
        rows.Remove(op.row);
        break;
    case ListOp::Kind::kClear:
        Clear(op.epoch);
        break;
    case ListOp::Kind::kKeepText:
        Keep(op.TakeKeep());
        break;
    case ListOp::Kind::kSetChecked:
        rows.SetChecked(op.row, op.flag);
        break;
    case ListOp::Kind::kSetExpanded:
        if (op.row >= 0 && op.row < rows.Count() && !op.flag) {
            // Rows the kit hides are deselected there too; it says so in a later op.
            const int32 end = rows.SubtreeEnd(op.row);
            if (rows.Current() > op.row && rows.Current() < end)
                rows.SetCurrent(op.row);
        }
        rows.SetExpanded(op.row, op.flag);
        break;
    case ListOp::Kind::kSelectOnly:
    case ListOp::Kind::kAddToSelection:
        // An answer to a selection the user has since changed again is out of date.
        if (op.echo_of != 0 && op.echo_of != user_selections_)
            break;
        SelectFromKit(op.row, op.kind == ListOp::Kind::kAddToSelection);
        break;
    }
}

void OutlineListMirror::Keep(TextArenaRef arena)
{
    if (!arena)
        return;
    if (arena->HoldsOneText()) {
        // Its one text is the row's that comes next: the row holds the reference, and lets go
        // of it when it leaves.
        arena.release();
        return;
    }
    if (std::find_if(arenas_.begin(), arenas_.end(), [&](const TextArenaRef& kept) {
            return kept.get() == arena.get();
        }) == arenas_.end())
        arenas_.push_back(std::move(arena));
}

void OutlineListMirror::Clear(uint32 epoch)
{
    epoch_ = epoch;
    Release(view_->Rows().TakeAll(), std::move(arenas_));
    arenas_ = {};
    view_->verticalScrollBar()->setValue(0);
}

void OutlineListMirror::SelectFromKit(int32 row, bool add)
{
    OutlineRows& rows = view_->Rows();
    if (!add)
        rows.ClearSelection();
    if (row < 0 || row >= rows.Count())
        return;
    rows.Select(row, true);
    if (!add && rows.Current() != row) {
        // The user's own selection comes back from the kit too; only a move is told.
        rows.SetCurrent(row);
        view_->CurrentChanged();
    }
}

void OutlineListMirror::AddRow(BMessage& input, int32 row) const
{
    input.AddInt64(kListSerialField, view_->Rows().Serial(row));
    input.AddInt32(kListHintField, row);
}

void OutlineListMirror::SendSelection()
{
    BMessage input(kListSelectInput);
    input.AddInt64(kListEpochField, epoch_);
    input.AddInt64(kListSeqField, static_cast<int64>(++user_selections_));
    for (int32 row : view_->Rows().Selected())
        AddRow(input, row);
    SendInput(input);
}

void OutlineListMirror::SendExpanded(int32 row, bool expanded)
{
    BMessage input(kListExpandInput);
    input.AddInt64(kListEpochField, epoch_);
    AddRow(input, row);
    input.AddBool(kListExpandedField, expanded);
    SendInput(input);
}

void OutlineListMirror::SendInvoke(int32 row)
{
    BMessage input(kListInvokeInput);
    input.AddInt64(kListEpochField, epoch_);
    AddRow(input, row);
    SendInput(input);
}

void OutlineListMirror::SendChecked(const std::vector<int32>& rows, bool checked)
{
    BMessage input(kListCheckInput);
    input.AddInt64(kListEpochField, epoch_);
    for (int32 row : rows)
        AddRow(input, row);
    input.AddBool(kListCheckedField, checked);
    SendInput(input);
}

}  // namespace kit_internal
