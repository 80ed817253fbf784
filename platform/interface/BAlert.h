#pragma once
// A modal alert: a title, a one-line text and up to three buttons. Go() shows it, modal for the
// whole application, and blocks its caller until a button is pressed: on a window's thread the
// thread waits while the GUI runs on; on the main thread the GUI keeps running inside Go()
// (messages for the application itself wait until Go returns). The alert deletes itself.

#include <string>
#include <vector>

#include "platform/interface/InterfaceDefs.h"
#include "platform/support/SupportDefs.h"

class BAlert {
  public:
    BAlert(const char* title, const char* text, const char* button0, const char* button1 = nullptr,
           const char* button2 = nullptr, button_width width = B_WIDTH_AS_USUAL,
           alert_type type = B_INFO_ALERT);

    // Returns the index of the pressed button (Escape or closing presses the last one) and deletes
    // the alert.
    int32 Go();

    const char* Title() const { return title_.c_str(); }
    const char* Text() const { return text_.c_str(); }
    int32 CountButtons() const { return static_cast<int32>(buttons_.size()); }
    const char* ButtonLabel(int32 index) const;
    alert_type Type() const { return type_; }

  private:
    ~BAlert() = default;  // only Go() deletes an alert
    std::string title_;
    std::string text_;
    std::vector<std::string> buttons_;
    button_width width_;
    alert_type type_;
};
