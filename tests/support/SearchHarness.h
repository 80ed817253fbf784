#pragma once
// Runs real searches in a test: the search buffers, the real result window and a looper standing
// in for the options window to catch each 'halt'. Used on the test's main thread, which runs the
// GUI while it waits.

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/appkit/BLooper.h"
#include "platform/appkit/BMessage.h"
#include "platform/testing/KitTesting.h"
#include "results/HListWindow.h"
#include "results/MatchList.h"
#include "results/MatchListReport.h"
#include "search/state/SearchState.h"
#include "search/state/SearchThread.h"
#include "tests/support/ScopedSearchGlobals.h"

// Records the 'halt' messages it is sent.
class HaltCatcher : public BLooper {
  public:
    HaltCatcher() : BLooper("halt catcher") {}
    void MessageReceived(BMessage* message) override
    {
        if (message->what != kMsgSearchHalted) {
            BLooper::MessageReceived(message);
            return;
        }
        std::lock_guard<std::mutex> guard(lock_);
        int64 number = -1;
        message->FindInt64("search", &number);
        bool truncated = false;
        message->FindBool("truncated", &truncated);
        halts_.push_back({number, truncated});
        count_ = static_cast<int>(halts_.size());
    }
    struct Halt {
        int64 search;
        bool truncated;
    };
    int count() const { return count_.load(); }
    std::vector<Halt> halts() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return halts_;
    }

  private:
    mutable std::mutex lock_;
    std::vector<Halt> halts_;  // guarded by lock_
    std::atomic<int> count_{0};
};

struct SearchOptions {
    bool ignore_case = false;
    bool subdirectories = true;
    bool limit_scope = false;
    bool skip_filtered = false;  // hidden, ignored and binary files
    std::string extensions = "c cpp cc h hpp";
    bool regex = false;
    bool whole_word = false;
};

class SearchHarness {
  public:
    SearchHarness()
    {
        kit_testing::EnsureGui();
        file_buffer = new char[kFileBufferSize];
        filename = new char[kFilenameSize];
        search_string = new char[kSearchStringSize];
        file_scope_tokens = new char[kFileScopeTokensSize];
        listwindow = new HListWindow(BRect(400, 100, 800, 400));
        listwindow->SetProgressSource(search_progress);
        catcher_ = new HaltCatcher;  // the kit deletes it when it quits
        catcher_->Run();
        search_halt_target = catcher_;
        search_end_handler = post_search_halt;  // as the options window gives it
        search_report = &report_;
    }

    ~SearchHarness()
    {
        stop_search_and_wait();
        search_in_progress_flag = false;
        listwindow->EmptyList();
        delete_list();
        if (listwindow->Lock())
            listwindow->Quit();
        listwindow = nullptr;
        if (catcher_->Lock())
            catcher_->Quit();
        delete[] file_buffer;
        delete[] filename;
        delete[] search_string;
        delete[] file_scope_tokens;
        // globals_ puts the buffer pointers, the options and the halt target back.
    }

    // Starts a search as "Begin" does and returns at once.
    void Start(const std::string& needle, const std::string& directory,
               const SearchOptions& options = {})
    {
        htvx_ignore_case_flag = options.ignore_case;
        htvx_subdirectory_flag = options.subdirectories;
        htvx_limit_file_scope_flag = options.limit_scope;
        htvx_skip_filtered_flag = options.skip_filtered;
        htvx_regex_flag = options.regex;
        htvx_whole_word_flag = options.whole_word;
        strncpy(search_string, needle.c_str(), kSearchStringSize - 1);
        search_string[kSearchStringSize - 1] = '\0';
        strncpy(file_scope_tokens, options.extensions.c_str(), kFileScopeTokensSize - 1);
        file_scope_tokens[kFileScopeTokensSize - 1] = '\0';
        halts_before_ = catcher_->count();
        if (Start_TVX(directory.c_str()))
            listwindow->PostMessage(kMsgSearchBegan);  // as the options window does
    }

    // Runs a search to its end. False when no 'halt' came in time.
    bool Run(const std::string& needle, const std::string& directory,
             const SearchOptions& options = {})
    {
        Start(needle, directory, options);
        return WaitForHalt();
    }

    bool WaitForHalt(int timeout_ms = 30000)
    {
        const int wanted = halts_before_ + 1;
        return kit_testing::RunGuiUntil([&] { return catcher_->count() >= wanted; }, timeout_ms);
    }

    // The rows of the result list as the kit holds them: a file row as its text, a hit row as a TAB
    // and its whole text.
    std::vector<std::string> KitRows() const
    {
        std::vector<std::string> rows;
        BOutlineListView* list = listwindow->list_view;
        if (!list->LockLooper())
            return rows;
        for (int32 i = 0; i < list->FullListCountItems(); ++i) {
            auto* item = static_cast<BStringItem*>(list->FullListItemAt(i));
            const RowText* text = item->StoredText();  // whole, NULs and all
            rows.push_back((item->OutlineLevel() > 0 ? "\t" : "") +
                           (text != nullptr ? std::string(text->View()) : std::string()));
        }
        list->UnlockLooper();
        return rows;
    }

    // The same, as the Qt view holds them once it has caught up.
    std::vector<std::string> GuiRows() const
    {
        kit_testing::FlushGui();
        std::vector<std::string> rows;
        for (const kit_testing::GuiRow& row : kit_testing::GuiRows(listwindow, kResultListName))
            rows.push_back((row.level > 0 ? "\t" : "") + row.text);
        return rows;
    }

    HaltCatcher* catcher() const { return catcher_; }
    MatchListReport& report() { return report_; }

  private:
    ScopedSearchGlobals globals_;  // first made, last undone
    MatchListReport report_;
    HaltCatcher* catcher_;  // owned by the kit once running
    int halts_before_ = 0;
};
