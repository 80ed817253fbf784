#pragma once
// The input an outline list's mirror sends to its kit view (BView::HandleMirrorInput), and the
// fields it carries. Rows are named by item id, with the node's row hint to find them fast.

#include "platform/SupportDefs.h"

namespace kit_internal {

// The user's selection is now exactly the rows in "rows" (none when the field is absent); each
// value is "<id>:<hint>". "seq" (int64) numbers the user's selection changes.
constexpr uint32 kListSelectInput = '_OLs';
// The user expanded ("expanded" true) or collapsed the row "id"/"hint".
constexpr uint32 kListExpandInput = '_OLx';
// The user invoked the row "id"/"hint" (double-click, or Enter on the selected row).
constexpr uint32 kListInvokeInput = '_OLi';

constexpr const char* kListRowsField = "rows";
constexpr const char* kListSeqField = "seq";
constexpr const char* kListIdField = "id";
constexpr const char* kListHintField = "hint";
constexpr const char* kListExpandedField = "expanded";

}  // namespace kit_internal
