#pragma once
// How the result list's rows read aloud: a file row as its file's name and then its folder
// ("mutex.c, in /src/kernel/locking"), a hit row as its file's name, its line and the line's text
// without its indentation ("mutex.c, line 281: mutex_lock(&lock)"), so that a screen reader moving
// through the hits says where each one is before what it is.
//
// Threads: immutable; shared by the result window and the list's widget (GUI thread).

#include <string>

#include "platform/interface/RowSpeech.h"

class HitRowSpeech : public RowSpeech {
  public:
    std::string Speak(const RowText& row, const RowText* parent) const override;
};
