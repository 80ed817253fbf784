#pragma once
// The directory chooser: the kit's file panel set up to choose folders, with an extra "Select
// File" button at its bottom left that is enabled only while the selected entry is not a folder.
// A folder chosen reaches the application as B_REFS_RECEIVED.
//
// Threads: built on the main thread; SelectionChanged runs on the panel window's thread, locked.

#include "platform/interface/BButton.h"
#include "platform/storage/BFilePanel.h"
#include "platform/storage/entry_ref.h"

class HFilePanel : public BFilePanel {
  public:
    HFilePanel();
    ~HFilePanel() override;

    void SelectionChanged() override;

    // Owned by the panel's window (a child of its first view); null when it could not be added.
    BButton* select_file_button = nullptr;
    // The first selected entry as last read by SelectionChanged; panel window's thread only.
    entry_ref selected_ref;
};
