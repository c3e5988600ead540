// What the begin-insert handlers ask of the frame's and the editors' dialogs,
// which lie above the editing engine. Declared here, defined by the dialogs
// (app/string_dialog.cpp, app/body_height_seam.cpp,
// schematic/graphic_net_name_prompt.cpp); tests link fakes.
#pragma once
#include <cstdint>

#include "platform/user.h"

struct TextPayload;
struct Tower;

// Dialog "StringDialogEx" on a text record: the user edits its string (at
// most the record's room). Returns 1 for OK, any other value for Cancel.
INT_PTR RunStringDialogEx(HWND owner, TextPayload* text);
// Dialog 1330 "Edit Body Height": 1 with the entered height (world units) on
// OK, 0 on Cancel.
int RunBodyHeightDialog(HWND owner, std::int32_t* height);

// The graphical net name dialog (dialog 1035) over the design, starting from
// an empty name: 1 on OK with the net name in `name` (room bytes with its NUL)
// and the chosen net-name symbol in *symbol (the caller releases it), else 0.
// Built by the schematic editor (schematic/graphic_net_name_prompt.cpp); the
// frame's command hub asks for it too.
int AskGraphicNetName(HWND owner, const Tower* design, char* name, std::uint32_t room, Tower** symbol);
