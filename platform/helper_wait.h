// A wait on a helper program (platform/helper_process.h: the image decoder,
// the SPICE simulator's host) that leaves the program the user's. One thread
// runs the windows, so the wait looks after them itself, about every
// kHelperWaitLookMs while the helper has not answered:
//
// - every wait ends at the session's end (SIGTERM, SIGHUP): the thread gets
//   back to its loop, where the changed documents are backed up, at once
//   rather than when the helper answers or the watchdog ends the program;
// - a wait that hands out messages (made so by the code on the thread that
//   runs the windows, for work the user asked for) keeps the windows
//   painting, delivers the session's end to the frame (whose backups are
//   written there and then), takes Escape as the user's end of the wait and,
//   once it has gone on for a second, shows a box, "Please wait", that names
//   the helper and what it works on ("Waiting for the image decoder:
//   bar.png"), with a Cancel button that ends it too (a click, or Escape).
//   Nothing else runs inside the wait, so that nothing the user does
//   reaches the request that waits: clicks are dropped, as a modal box's
//   owner drops them, keys typed meanwhile are kept and handed to the
//   windows they were typed in once the wait is over (those the box got
//   for having taken the keyboard, to the window it took it from: a command
//   typed into a console while another waits is not lost, nor does its
//   Space or Enter press Cancel), and posted messages and timers wait for
//   the loop. A wait that begins
//   inside another one's handing out (a paint that needs an image) hands
//   out nothing itself.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/helper_process.h"
#include "platform/user.h"
#include "platform/win_types.h"

namespace pl3 {

inline constexpr char kHelperWaitCaption[] = "Please wait";
inline constexpr int kHelperWaitTextId = 3401;
// How long a wait goes on before its box shows (milliseconds).
inline constexpr std::int64_t kHelperWaitBoxDelayMs = 1000;

enum class HelperWaitEnd {
  kWaiting,       // still waiting
  kCancelled,     // the user ended it (Escape, the box's Cancel)
  kSessionEnded,  // the session is ending (or the program quitting)
};

class HelperWait {
 public:
  // `helper` names what is waited on ("the image decoder"), `subject` what
  // it works on ("bar.png"; empty: nothing named). `handsOut`: the wait
  // hands out messages, unless another wait is handing them out already.
  HelperWait(std::string helper, std::string subject, bool handsOut);
  ~HelperWait();
  HelperWait(const HelperWait&) = delete;
  HelperWait& operator=(const HelperWait&) = delete;

  // Called between looks at the helper (as often as it likes: the windows
  // are looked after every kChannelWaitLookMs, the first time once the wait
  // has gone on that long); false once the wait is to end.
  bool KeepWaiting();
  HelperWaitEnd Ended() const { return ended_; }
  // Why it ended, as the reason of a refusal: "the wait for the image
  // decoder was cancelled", "the session ended while the image decoder
  // worked"; and the same for any end and helper.
  std::string EndText() const { return EndText(ended_, helper_); }
  static std::string EndText(HelperWaitEnd end, const std::string& helper);
  // KeepWaiting as SendAll and ReceiveAll call it.
  ChannelWait Channel();
  // The box, once it shows (null before).
  HWND Box() const { return box_; }
  const std::string& Helper() const { return helper_; }

 private:
  bool Take(MSG& m, HWND window, UINT first, UINT last);
  void HandOutSessionEnd();
  void HandOut();
  void TakeInput();
  void ShowBox();
  void CloseBox();

  std::string helper_;
  std::string subject_;
  bool handsOut_ = false;
  std::int64_t start_ = 0;
  std::int64_t lastLook_ = 0;
  HWND box_ = nullptr;
  HWND focusBefore_ = nullptr;
  // Keys typed during the wait, in their order, for the loop once it is over.
  std::vector<MSG> typed_;
  HelperWaitEnd ended_ = HelperWaitEnd::kWaiting;
};

}  // namespace pl3
