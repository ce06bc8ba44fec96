// The kinds of the standard message dialog, its buttons and the modal results a dialog returns,
// with the numeric values the Windows edition's dialogs use.
#pragma once

#include <cstdint>

#include "platform/EnumSets.h"

namespace iw {

enum class TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// In the order the dialog shows them, left to right.
enum class TMsgDlgBtn : uint8_t {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbClose,
};
inline constexpr int MsgDlgBtnCount = 12;

// A set of buttons.
using TMsgDlgButtons = TEnumSet<TMsgDlgBtn>;

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
inline constexpr TModalResult mrHelp = 9;
inline constexpr TModalResult mrTryAgain = 10;
inline constexpr TModalResult mrContinue = 11;
inline constexpr TModalResult mrAll = 12;
inline constexpr TModalResult mrNoToAll = 13;
inline constexpr TModalResult mrYesToAll = 14;

// The result a button closes the dialog with (the Help button: mrHelp).
constexpr TModalResult ModalResultOf(TMsgDlgBtn B) noexcept {
  switch (B) {
    case TMsgDlgBtn::mbYes:
      return mrYes;
    case TMsgDlgBtn::mbNo:
      return mrNo;
    case TMsgDlgBtn::mbOK:
      return mrOk;
    case TMsgDlgBtn::mbCancel:
      return mrCancel;
    case TMsgDlgBtn::mbAbort:
      return mrAbort;
    case TMsgDlgBtn::mbRetry:
      return mrRetry;
    case TMsgDlgBtn::mbIgnore:
      return mrIgnore;
    case TMsgDlgBtn::mbAll:
      return mrAll;
    case TMsgDlgBtn::mbNoToAll:
      return mrNoToAll;
    case TMsgDlgBtn::mbYesToAll:
      return mrYesToAll;
    case TMsgDlgBtn::mbHelp:
      return mrHelp;
    case TMsgDlgBtn::mbClose:
      return mrClose;
  }
  return mrNone;
}

// The button Enter presses: OK, else Yes, else Retry.
constexpr TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons Buttons) noexcept {
  if (Buttons.Contains(TMsgDlgBtn::mbOK)) return TMsgDlgBtn::mbOK;
  if (Buttons.Contains(TMsgDlgBtn::mbYes)) return TMsgDlgBtn::mbYes;
  return TMsgDlgBtn::mbRetry;
}

// The button Escape presses: Cancel, else No, else OK.
constexpr TMsgDlgBtn CancelButtonOf(TMsgDlgButtons Buttons) noexcept {
  if (Buttons.Contains(TMsgDlgBtn::mbCancel)) return TMsgDlgBtn::mbCancel;
  if (Buttons.Contains(TMsgDlgBtn::mbNo)) return TMsgDlgBtn::mbNo;
  return TMsgDlgBtn::mbOK;
}

}  // namespace iw
