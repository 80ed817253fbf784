/*
 * Turns the window's replace messages into changes of the bar, the list's preview, and batches or
 * undos run by the worker. Handle is the way in: the field's text and the searched pattern make
 * preview_, and Replace needs it, the checked rows and the user's consent before it starts the
 * worker. The worker's end comes back as kMsgReplaceDone, and Done reports it. The journal is
 * shared by replace, undo and recovery, so Replace and Undo turn a request away while the worker
 * is busy.
 */
#include "results/ReplaceController.h"

#include <variant>

#include "platform/interface/BAlert.h"
#include "platform/interface/BButton.h"
#include "platform/interface/BOutlineListView.h"
#include "platform/interface/BScrollView.h"
#include "platform/interface/BStringView.h"
#include "platform/interface/BTextControl.h"
#include "platform/interface/BView.h"
#include "platform/interface/BWindow.h"
#include "results/MatchList.h"
#include "results/ReplaceTexts.h"
#include "results/SearchedPattern.h"

using trovex::edit::ReplaceOutcome;
using trovex::edit::UndoOutcome;

// The worker is given the window and kMsgReplaceDone, which Handle passes to Done.
ReplaceController::ReplaceController(BWindow* window, BOutlineListView* list, BView* panes,
                                     BStringView* status, std::string state_folder)
    : window_(window), list_(list), scroll_(panes), status_(status),
      journal_(std::move(state_folder)), worker_(window, kMsgReplaceDone)
{
    const float width = window->Bounds().right;
    // The list's border lies outside its frame, above the bar's bottom.
    bar_ = new BView(BRect(0.0f, 0.0f, width, kReplaceBarHeight - 3.0f), kReplaceBarName,
                     B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW);
    constexpr float kButtonWidth = 80.0f;
    field_ =
        new BTextControl(BRect(4.0f, 3.0f, width - kButtonWidth - 10.0f, 22.0f), kReplaceFieldName,
                         "Replace with:", "", nullptr, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
    // No message of its own: leaving the field commits it, which must not start a replace.
    field_->SetModificationMessage(new BMessage(kMsgReplaceEdited));
    // In a window 600 wide the field spans 4 to 510 and the button 516 to 596; both follow the
    // right edge, the field by growing and the button by moving.
    button_ = new BButton(BRect(width - kButtonWidth - 4.0f, 2.0f, width - 4.0f, 23.0f),
                          kReplaceButtonName, "Replace\u2026", new BMessage(kMsgReplaceChosen),
                          B_FOLLOW_RIGHT | B_FOLLOW_TOP);
    bar_->AddChild(field_);
    bar_->AddChild(button_);
    // Matches bar_shown_, which starts false; ToggleBar relies on the two agreeing.
    bar_->Hide();
    window->AddChild(bar_);  // owned by the window
}

// Members go in reverse order, so the worker is destroyed before the journal it was given.
ReplaceController::~ReplaceController() = default;

// True means that the message was one of these, even when the action was refused, as when Replace
// finds the bar hidden.
bool ReplaceController::Handle(uint32_t what)
{
    switch (what) {
    case kMsgToggleReplaceBar:
        ToggleBar();
        return true;
    case kMsgReplaceEdited:
        UpdatePreview();
        return true;
    case kMsgReplaceChosen:
        Replace();
        return true;
    case kMsgReplaceDone:
        Done();
        return true;
    case kMsgUndoReplace:
        Undo();
        return true;
    case kMsgRecoverReplace:
        Recover();
        return true;
    default:
        return false;
    }
}

void ReplaceController::ToggleBar()
{
    bar_shown_ = !bar_shown_;
    // The list gives the bar its room at the top, and takes it back.
    const BRect frame = scroll_->Frame();
    // The bottom edge stays put: a frame from 10 to 310 becomes 36 to 310 when the bar shows, its
    // height going from 300 to 274. The size comes from the frame read before the move, and the
    // negative shift restores it.
    const float shift = bar_shown_ ? kReplaceBarHeight : -kReplaceBarHeight;
    scroll_->MoveTo(frame.left, frame.top + shift);
    scroll_->ResizeTo(frame.right - frame.left, frame.bottom - frame.top - shift);
    if (bar_shown_) {
        bar_->Show();
        field_->MakeFocus(true);
    } else {
        bar_->Hide();
        list_->MakeFocus(true);
    }
    list_->SetCheckMarks(bar_shown_);
    // Comes after bar_shown_ has changed: with the bar hidden it drops the preview and the rows'
    // rewriting.
    UpdatePreview();
}

void ReplaceController::SearchBegan()
{
    // The old preview was made from the previous search's pattern, so it is made anew even though
    // the field's text is the same.
    UpdatePreview();
}

void ReplaceController::UpdatePreview()
{
    // Both are reset first, so that a failed or skipped Make leaves no earlier preview for Replace
    // to use.
    problem_.clear();
    preview_ = nullptr;
    const std::string text = field_->Text();
    if (bar_shown_)
        preview_ = ReplacePreview::Make(SearchedPattern::Current(), text, &problem_);
    // An empty field deletes the hits when it is used, but shows no change on every row.
    list_->SetRowRewrite(bar_shown_ && !text.empty() ? preview_ : nullptr);
    if (!problem_.empty())
        Say(problem_);
}

// Walks the rows once, opening a group at each file row and adding the checked hits after it. With
// file 0, unchecked hit 1, file 2 and checked hits 3 and 4, the result is one group with file_row
// 2 and hit_rows 3 and 4, and *hits is 2.
std::vector<ChosenRows> ReplaceController::ChosenFileRows(uint64_t* hits) const
{
    std::vector<ChosenRows> files;
    *hits = 0;
    bool in_file = false;  // the rows since the last file row all showed their entries
    // The full list includes rows under collapsed files; counting just the visible ones would
    // break the match between row and entry.
    const int32 count = list_->FullListCountItems();
    for (int32 row = 0; row < count; ++row) {
        const BListItem* item = list_->FullListItemAt(row);
        // A row's position is its entry's index; a row that does not show its entry is not
        // trusted to name a file, nor the hits after it to be that file's.
        const MatchEntry* entry = match_list[row];
        if (entry == nullptr || &entry->item != item) {
            in_file = false;
            continue;
        }
        if (entry->is_file()) {
            // A group without hits is reused for the next file, so files with nothing checked
            // leave no empty group behind.
            if (files.empty() || !files.back().hit_rows.empty())
                files.emplace_back();
            files.back().file_row = row;
            in_file = true;
            continue;
        }
        if (!in_file || !list_->IsItemChecked(item))
            continue;
        files.back().hit_rows.push_back(row);
        ++*hits;
    }
    // The last file has no successor to reuse its group, so an empty one is removed here.
    if (!files.empty() && files.back().hit_rows.empty())
        files.pop_back();
    return files;
}

// Go returns the index of the button pressed, 0 for Cancel and 1 for `yes`.
bool ReplaceController::Ask(const std::string& text, const char* yes) const
{
    auto* alert = new BAlert("Replace", text.c_str(), "Cancel", yes, nullptr, B_WIDTH_AS_USUAL,
                             B_WARNING_ALERT);
    return alert->Go() == 1;  // the alert deletes itself
}

void ReplaceController::Say(const std::string& text)
{
    if (show_note_)
        show_note_(text);
    else
        status_->SetText(text.c_str());
}

void ReplaceController::Replace()
{
    if (!bar_shown_)
        return;
    // Tested before anything is asked, so the user does not confirm a batch that cannot start.
    if (worker_.Busy()) {
        Say("A replace is under way; Escape cancels it");
        return;
    }
    if (preview_ == nullptr) {
        // problem_ is empty when there is no preview but also no reason given for it.
        Say(problem_.empty() ? std::string("Nothing to replace") : problem_);
        return;
    }
    uint64_t hits = 0;
    std::vector<ChosenRows> files = ChosenFileRows(&hits);
    if (hits == 0) {
        Say("No occurrence is chosen");
        return;
    }
    if (!Ask(replace_confirm_text(hits, files.size()), "Replace"))
        return;
    // An empty text means that no second question is needed. An empty replacement deletes the
    // hits, so the button then says so.
    const std::string again =
        replace_second_confirm_text(preview_->text().empty(), hits, files.size());
    if (!again.empty() && !Ask(again, preview_->text().empty() ? "Delete" : "Replace"))
        return;
    // The rows are moved out, so their count must be used before this. The preview is shared and
    // const: later typing replaces preview_ but leaves the running batch's text as it was.
    worker_.StartReplace(std::move(files), preview_, &journal_);
    Say(replace_progress_text(0, 0));
}

// Also reached from Recover once the user has agreed to the offer.
void ReplaceController::Undo()
{
    if (worker_.Busy()) {
        Say("A replace is under way; Escape cancels it");
        return;
    }
    if (!journal_.CanUndo()) {
        Say("There is no replace to undo");
        return;
    }
    worker_.StartUndo(&journal_);
    Say(undo_progress_text());
}

void ReplaceController::Done()
{
    // The outcome is taken once, so a message that finds none changes nothing on the status line.
    std::optional<ReplaceWorker::Outcome> outcome = worker_.TakeOutcome();
    if (!outcome)
        return;
    // The outcome is one of two kinds; with a third, std::get would throw.
    if (const auto* replaced = std::get_if<ReplaceOutcome>(&*outcome))
        Say(replace_outcome_text(*replaced));
    else
        Say(undo_outcome_text(std::get<UndoOutcome>(*outcome)));
}

void ReplaceController::Recover()
{
    // The journal's recovery runs whether or not an undo is then offered.
    const trovex::edit::RecoveryOutcome recovery = journal_.Recover();
    if (!recovery.undo_offered)
        return;
    const char* text = recovery.interrupted ? "The last replace did not finish. Undo what it wrote?"
                                            : "The last replace can still be undone. Undo it now?";
    auto* alert = new BAlert("Undo Replace", text, "Keep", "Undo Replace", nullptr,
                             B_WIDTH_AS_USUAL, B_INFO_ALERT);
    if (alert->Go() == 1)
        Undo();
}

std::string ReplaceController::ProgressText() const
{
    // Checked first, since an idle worker has no progress to tell.
    if (!worker_.Busy())
        return {};
    if (worker_.Undoing())
        return undo_progress_text();
    size_t done = 0;
    size_t total = 0;
    worker_.Progress(&done, &total);
    return replace_progress_text(done, total);
}

bool ReplaceController::Cancel()
{
    // An undo is not cancelled: it runs to its end, and the call returns false as if nothing ran.
    if (!worker_.Busy() || worker_.Undoing())
        return false;
    // Only asks for the stop; the worker is still busy until its done message, when Done replaces
    // this note with the outcome.
    worker_.Cancel();
    Say("Cancelling the replace after the file it is writing\u2026");
    return true;
}
