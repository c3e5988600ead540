// The board's "PCB Information" dialog opened by the PCB window. In a file of
// its own so that the PCB window's tests can record the call instead.
#include "app/document_information.h"
#include "platform/dialogs.h"

std::intptr_t GetPCBInfoDlg(HWND owner, const Tower* info, std::uint32_t kind) {
  InformationTower = info;
  InformationKind = kind;
  const std::intptr_t result = DialogBoxParamA(nullptr, "GETPCBINFODLG", owner, &GetPCBInfoDlgProc, 0);
  InformationTower = nullptr;
  InformationKind = 0;
  return result;
}
