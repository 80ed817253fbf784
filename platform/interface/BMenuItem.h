#pragma once
// An item of a menu: a label and a message posted to the menu's window when the item is picked.

#include <string>

#include "platform/appkit/BInvoker.h"

class BMenu;

class BMenuItem : public BInvoker {
  public:
    // Takes ownership of `message`. The shortcut (a character or B_ENTER, with B_COMMAND_KEY and
    // others) is shown beside the label; the window that should answer it adds it itself
    // (BWindow::AddShortcut).
    BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
    // An item that opens a submenu; owns `submenu`.
    explicit BMenuItem(BMenu* submenu);
    ~BMenuItem() override;

    // Copies the text; null counts as "".
    void SetLabel(const char* label);
    // The item's own copy; "" for an empty label, never null.
    const char* Label() const { return label_.c_str(); }
    // A number no other item of the process ever had; the widget names the item by it.
    uint64 Id() const { return id_; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }
    BMenu* Submenu() const { return submenu_; }
    // The shortcut shown beside the label (0: none); `modifiers` receives its modifier keys.
    char Shortcut(uint32* modifiers = nullptr) const
    {
        if (modifiers != nullptr)
            *modifiers = modifiers_;
        return shortcut_;
    }
    BMenu* Menu() const { return menu_; }  // the menu holding this item

  protected:
    BHandler* DefaultTarget() const override;  // the window of the menu

  private:
    friend class BMenu;
    const uint64 id_;
    std::string label_;
    bool enabled_ = true;
    char shortcut_ = 0;
    uint32 modifiers_ = 0;
    BMenu* submenu_ = nullptr;  // owned
    BMenu* menu_ = nullptr;     // not owned
};
