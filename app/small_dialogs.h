// Three small value dialogs: the description of a new library object (1164),
// "Set Corner Radius" (1206) and "Edit Body Height" (1330), and the frame's
// commands that open the last two (2539 and 2594).
#pragma once
#include <cstdint>

#include "platform/user.h"

constexpr int kNewObjectInfoDialogId = 1164;
constexpr int kDescriptionEdit = 3376;
constexpr int kShowDescriptionCheck = 3378;  // "Show this window when creating new objects"

constexpr int kCornerRadiusDialogId = 1206;
constexpr int kCornerRadiusEdit = 3112;
constexpr int kCornerRadiusThou = 3113;
constexpr int kCornerRadiusMillimetre = 3474;

constexpr int kBodyHeightDialogId = 1330;
constexpr int kBodyHeightEdit = 3594;

// What the new-object description dialog gives back; freed with
// FreeDescriptionRecord.
struct DescriptionRecord {
  char* text;           // heap, or null when nothing was entered
  const char* caption;  // the caller's
  std::uint32_t show;   // 1: keep showing the dialog for new objects
};

// The dialog under the caption: the record after OK (the caller frees it),
// null after Cancel.
DescriptionRecord* ShowNewObjectInfoDialog(HWND owner, const char* caption);
void FreeDescriptionRecord(DescriptionRecord* record);
INT_PTR CALLBACK DescriptionDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The radius of corners rounded by the corner tool (world units) and the unit
// it is shown in (0 thou, 2 mm); kept in the configuration file.
std::int32_t& CornerRadius();
std::uint32_t& CornerRadiusUnit();
// "Set Corner Radius" on the radius and its unit: 1 after OK, 0 otherwise.
INT_PTR ShowCornerRadiusDialog(HWND owner);
INT_PTR CALLBACK CornerRadiusDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// A radius in its unit (0 thou, 2 mm), in single precision as the dialog and
// the status bar show it.
double CornerRadiusInUnit(std::int32_t radius, std::uint32_t unit);
// The text the dialog shows for a radius: "%.4f" of the single-precision
// value in the unit, without trailing zeros (nor a bare point).
void FormatCornerRadius(std::int32_t radius, std::uint32_t unit, char* text, std::size_t size);

// "Edit Body Height" (no owner) on a length in world units, shown in the unit
// it reads best in; OK only while the text is a length with its unit. 1
// after OK with the length stored, 0 otherwise.
INT_PTR ShowBodyHeightDialog(std::int32_t* height);
INT_PTR CALLBACK BodyHeightDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
