// SPDX-License-Identifier: MIT
// The busy cursor over the program while a command does work that takes longer than a blink.
#pragma once

#include <cstddef>

// One per running command. Whether a command's work is large enough for the busy cursor is the
// rule both front ends share (CommandWork.h). Work found to be slow on the way (a clipboard
// owner taking its time) shows it then. Short commands never touch the cursor, so it does not
// flicker.
class BusyCursor {
  public:
    // work: the code units the command handles.
    explicit BusyCursor(std::size_t work);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Shows the busy cursor from now to the end of the running command (none: does nothing).
    static void ShowNow();
    // As ShowNow, when work code units are about to be handled and that is large.
    static void ShowFor(std::size_t work);

    // While alive, the busy cursor of the running command has the shape that says the program
    // still takes input (an arrow with the busy sign): for work the user may cancel with Escape.
    class Cancellable {
      public:
        Cancellable();
        ~Cancellable();
        Cancellable(const Cancellable&) = delete;
        Cancellable& operator=(const Cancellable&) = delete;

      private:
        BusyCursor* command_ = nullptr;
    };

    // While a message waits for the user the program is not busy: the cursor is the normal one
    // from construction to destruction, then busy again if it was.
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
    static BusyCursor* running_;
    BusyCursor* outer_;
    bool shown_ = false;
    bool cancellable_ = false;
};
