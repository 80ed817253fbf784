#pragma once
// The background of the options window: fills it with the window's colour and carries the controls.

#include "platform/interface/BView.h"

class HViewControl : public BView {
  public:
    HViewControl(BRect frame, const char* name);
    ~HViewControl() override;
};
