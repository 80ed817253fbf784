#pragma once
// The input an outline list's mirror sends to its kit view (BView::HandleMirrorInput), and the
// fields it carries. Rows are named by the serial the kit gave them, with the row position the
// GUI saw them at to find them fast, and the list's epoch (input about rows of an earlier
// emptying of the list names nothing).

#include "platform/support/SupportDefs.h"

namespace kit_internal {

// The user's selection is now exactly the rows named (none when "serial" is absent). "seq"
// (int64) numbers the user's selection changes.
constexpr uint32 kListSelectInput = '_OLs';
// The user expanded ("expanded" true) or collapsed the row named.
constexpr uint32 kListExpandInput = '_OLx';
// The user invoked the row named (double-click, or Enter on the selected row).
constexpr uint32 kListInvokeInput = '_OLi';

// The user checked ("checked" true) or unchecked the rows named (Space, or a click on a row's box).
constexpr uint32 kListCheckInput = '_OLc';

constexpr const char* kListEpochField = "epoch";    // int64
constexpr const char* kListSerialField = "serial";  // int64, one per row named
constexpr const char* kListHintField = "hint";      // int32, one per row named
constexpr const char* kListSeqField = "seq";
constexpr const char* kListExpandedField = "expanded";
constexpr const char* kListCheckedField = "checked";

}  // namespace kit_internal
