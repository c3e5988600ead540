// What the pad-stack editor asks of the manufacturing output side, which
// owns the pad stack's extra clearance.
#pragma once
#include "platform/user.h"

struct Tower;

// The extra clearance dialog 1055 on the pad stack: non-zero when its extra
// clearance changed.
INT_PTR RunExtraClearanceDialog(HWND owner, const Tower* padStack);
