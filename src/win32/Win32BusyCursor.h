// SPDX-License-Identifier: MIT
// The busy cursor over the program while a command does work that takes longer than a blink,
// by the rule both front ends share (CommandWork.h).
#pragma once

#include <windows.h>

#include <cstddef>

// One per running command. The program has one thread and takes no messages while a command
// runs, so the cursor set at the start stays until the command puts the old one back; only a
// message box, which takes messages of its own, shows the normal cursor while it waits.
class Win32BusyCursor {
  public:
    // work: the code units the command handles.
    explicit Win32BusyCursor(std::size_t work);
    ~Win32BusyCursor();
    Win32BusyCursor(const Win32BusyCursor&) = delete;
    Win32BusyCursor& operator=(const Win32BusyCursor&) = delete;

    // Shows the busy cursor from now to the end of the running command (none: does nothing).
    static void ShowNow();
    // As ShowNow, when work code units are about to be handled and that is large.
    static void ShowFor(std::size_t work);

    // While a message waits for the user the program is not busy: the cursor is the one from
    // before the command from construction to destruction, then busy again if it was.
    class Pause {
      public:
        Pause();
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

      private:
        bool paused_ = false;
    };

  private:
    static Win32BusyCursor* running_;
    Win32BusyCursor* outer_;
    bool shown_ = false;
    HCURSOR before_ = nullptr;  // the cursor to put back
};
