#pragma once
// The desktop's clipboard, for plain text.

#include <string>

class BClipboard {
  public:
    // Puts `text` (UTF-8, or bytes that are not: they are kept as they are where the desktop
    // allows) on the clipboard, replacing what was there. Any thread; the clipboard changes
    // shortly after, in order with the kit's other updates.
    void SetText(const std::string& text) const;
};

extern const BClipboard* be_clipboard;
