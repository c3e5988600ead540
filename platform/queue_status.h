// GetQueueStatus: whether messages wait in the thread's queue, looked at
// as it is, without asking the display for new input. A long run asks it
// between its items at no cost and pumps only when something waits.
#pragma once
#include "platform/win_types.h"

// GetQueueStatus's flag for a message posted to the queue.
constexpr UINT QS_POSTMESSAGE = 0x0008;

// The kinds of message waiting (high word) and come since the last call
// (low word), of those asked for: here QS_POSTMESSAGE alone, for a message
// posted to the queue or a quit asked for.
DWORD GetQueueStatus(UINT flags);
