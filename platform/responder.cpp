/*
 * Answers message boxes and the file, folder and colour dialogs, and keeps a record of each call.
 * A dialog function notes its arguments, then asks the installed backend; with no backend it takes
 * the front of a queue of scripted answers, and with no fitting answer it uses a fixed default.
 * The outcome is added to the record, which joins a list that callers can read back. Script,
 * records, backends and the last dialog error sit in one shared state, so answers must be pushed
 * before the dialogs that use them, in the order those dialogs come.
 */
#include "platform/responder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/common_dialogs.h"
#include "platform/reset_hooks.h"

namespace pl3 {
namespace {

// Says which dialog an answer fits: Button for message boxes, Path for file and folder dialogs,
// Colour for the colour dialog. Cancel fits them all.
enum class AnswerKind { Button, Path, Colour, Cancel };

// Only the field that belongs to `kind` has meaning; the push functions fill the others with zero
// or an empty string.
struct Answer {
  AnswerKind kind;
  int button;
  std::string path;
  COLORREF colour;
};

// `script` is first in, first out: the push functions add at the back and TakeAnswer removes from
// the front. A null backend means that dialog is answered from the script.
struct ResponderState {
  std::mutex lock;
  std::deque<Answer> script;
  std::vector<ResponderRecord> records;
  bool echo = false;
  DWORD lastDialogError = 0;
  MessageBoxBackend boxBackend = nullptr;
  FileDialogBackend fileBackend = nullptr;
  FolderDialogBackend folderBackend = nullptr;
  ColourDialogBackend colourBackend = nullptr;
};

ResponderState& State() {
  static ResponderState state;
  return state;
}

// Drops the backends as well as the script and records, so whoever installed a backend must
// install it again after a reset.
void ResetResponder() {
  ResponderState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.script.clear();
  s.records.clear();
  s.echo = false;
  s.lastDialogError = 0;
  s.boxBackend = nullptr;
  s.fileBackend = nullptr;
  s.folderBackend = nullptr;
  s.colourBackend = nullptr;
}
// The variable exists so that the registration runs during static initialisation.
const bool registered = RegisterGlobalReset(&ResetResponder);

// Building a std::string from a null pointer is undefined, so optional dialog texts pass through
// here first.
const char* Text(const char* s) { return s ? s : ""; }

const char* AnswerKindName(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::Button: return "button";
    case AnswerKind::Path: return "path";
    case AnswerKind::Colour: return "colour";
    case AnswerKind::Cancel: return "cancel";
  }
  return "?";
}

// Takes the next scripted answer if it suits `accepted` (Cancel always
// does). Returns false when there is none or it does not suit.
bool TakeAnswer(AnswerKind accepted, Answer& out) {
  ResponderState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.script.empty()) return false;
  Answer a = s.script.front();
  // The answer leaves the queue before its kind is checked, so a misfit is used up. With a path
  // then a button queued, the first message box discards the path and gets its default, and the
  // second box gets the button. On success the caller must still look at out.kind, which may be
  // Cancel.
  s.script.pop_front();
  if (a.kind != accepted && a.kind != AnswerKind::Cancel) {
    std::fprintf(stderr, "responder: a scripted %s answer was given to a dialog that takes a %s; using the default\n",
                 AnswerKindName(a.kind), AnswerKindName(accepted));
    return false;
  }
  out = std::move(a);
  return true;
}

void Record(ResponderRecord record) {
  ResponderState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // The echo comes before the move below, which leaves the record's strings unspecified.
  if (s.echo && record.kind == ResponderKind::MessageBox)
    std::fprintf(stderr, "%s: %s\n", record.caption.c_str(), record.text.c_str());
  s.records.push_back(std::move(record));
}

// Copies the pointer under the lock and lets go before the backend is called. The mutex isn't
// recursive, so a backend that adds a record or opens another box would deadlock if the lock were
// still held.
template <typename T>
T Backend(T ResponderState::*member) {
  ResponderState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.*member;
}

// The filter's NUL-separated pairs as one line with "|" between the parts.
std::string FilterText(const char* filter) {
  std::string out;
  if (!filter) return out;
  // An empty string ends the list, so the filter needs a second NUL at its end. "Text\0*.txt\0\0"
  // becomes "Text|*.txt".
  while (*filter) {
    if (!out.empty()) out += '|';
    out += filter;
    filter += std::strlen(filter) + 1;
  }
  return out;
}

BOOL RunFileDialog(LPOPENFILENAME ofn, bool save) {
  // Filled in before the dialog runs, because lpstrFile is both the suggested name and the place
  // for the result. Folder "/home" and name "a.txt" are noted as "/home|a.txt".
  ResponderRecord record{save ? ResponderKind::SaveFile : ResponderKind::OpenFile,
                         ofn ? ofn->hwndOwner : nullptr,
                         ofn ? FilterText(ofn->lpstrFilter) : std::string(),
                         ofn ? Text(ofn->lpstrTitle) : "",
                         ofn ? ofn->Flags : 0,
                         ofn ? std::string(Text(ofn->lpstrInitialDir)) + "|" +
                                   (ofn->lpstrFile ? std::string(ofn->lpstrFile) : std::string())
                             : std::string(),
                         false, 0, ""};
  // Clears the error of an earlier dialog. A cancelled dialog returns FALSE and leaves zero here,
  // which sets it apart from a failed one.
  State().lastDialogError = 0;
  BOOL result = FALSE;
  // A record of another size is refused before any dialog shows (or any
  // scripted answer is taken).
  if (ofn && !OpenFileNameSizeOk(ofn->lStructSize)) {
    State().lastDialogError = CDERR_STRUCTSIZE;
  } else if (ofn) {
    if (FileDialogBackend backend = Backend(&ResponderState::fileBackend)) {
      result = backend(ofn, save);
    } else {
      Answer a;
      if (TakeAnswer(AnswerKind::Path, a)) {
        // Set for a scripted Cancel too, though the result then stays FALSE.
        record.scripted = true;
        if (a.kind == AnswerKind::Path) {
          if (StoreChosenFile(ofn, a.path)) {
            result = TRUE;
          } else {
            State().lastDialogError = FNERR_BUFFERTOOSMALL;
          }
        }
      }
    }
    // A backend that returns TRUE must have left a NUL-terminated path in lpstrFile, since the
    // answer is read from there.
    if (result) record.answer = ofn->lpstrFile;
  }
  record.result = result;
  Record(std::move(record));
  return result;
}

// The folder's own name: the last component of the path.
std::string LastComponent(const std::string& path) {
  // Trailing separators go first, or the last component would be empty: "/home/pics/" gives
  // "pics". The root "/" gives an empty name.
  std::string p = path;
  while (p.size() > 1 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  std::size_t slash = p.find_last_of("\\/");
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

std::string WithDefaultExtension(std::string path, const char* defExt) {
  // The search for a dot starts after the last separator, so dots in folder names don't count.
  // With "txt", "/a.b/file" becomes "/a.b/file.txt", while "file.c" is left alone.
  std::size_t nameStart = path.find_last_of("\\/");
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  if (path.find('.', nameStart) == std::string::npos && defExt && *defExt) {
    path += '.';
    path += defExt;
  }
  return path;
}

bool StoreChosenFile(LPOPENFILENAME ofn, std::string path) {
  path = WithDefaultExtension(std::move(path), ofn->lpstrDefExt);
  std::size_t nameStart = path.find_last_of("\\/");
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  // The length is tested after the extension was added, and the extra one is for the NUL.
  if (!ofn->lpstrFile || path.size() + 1 > ofn->nMaxFile) {
    // The first two bytes tell the needed size, as the dialog does.
    if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
      // Low byte first: a path of 299 characters needs 300 bytes, 0x012C, stored as 0x2C then
      // 0x01.
      ofn->lpstrFile[0] = static_cast<char>((path.size() + 1) & 0xFF);
      ofn->lpstrFile[1] = static_cast<char>(((path.size() + 1) >> 8) & 0xFF);
    }
    return false;
  }
  std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  // Both offsets count from the start of the path. "/tmp/a.txt" gives 5 for the name and 7 for the
  // extension; a name without a dot gives 0 for the extension, even if a folder has one.
  ofn->nFileOffset = static_cast<WORD>(nameStart);
  std::size_t lastDot = path.rfind('.');
  ofn->nFileExtension = static_cast<WORD>(lastDot != std::string::npos && lastDot >= nameStart ? lastDot + 1 : 0);
  // A long title is cut to fit, without failing the call. The test for a size above zero keeps the
  // unsigned subtraction below from wrapping round.
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    std::string title = path.substr(nameStart);
    std::size_t n = std::min<std::size_t>(title.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, title.data(), n);
    ofn->lpstrFileTitle[n] = '\0';
  }
  return true;
}

// For a backend to explain a FALSE result. It must be called while the dialog runs, since the file
// and colour dialogs clear the error as they start.
void SetCommonDialogError(DWORD error) { State().lastDialogError = error; }

int UnansweredMessageBoxResult(UINT type) {
  // The mask drops icon and default-button flags, so a yes/no box gives IDNO whichever button is
  // marked as default.
  switch (type & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;  // every other box has a Cancel button
  }
}

// Passing null to this or the other three setters returns that dialog to scripted answers.
void SetMessageBoxBackend(MessageBoxBackend backend) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().boxBackend = backend;
}
void SetFileDialogBackend(FileDialogBackend backend) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().fileBackend = backend;
}
void SetFolderDialogBackend(FolderDialogBackend backend) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().folderBackend = backend;
}
void SetColourDialogBackend(ColourDialogBackend backend) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().colourBackend = backend;
}

// An ID list here is simply the path as a NUL-terminated string. SHBrowseForFolder and
// SHGetPathFromIDList read it that way, so a folder backend must return the same form. The caller
// frees it with CoTaskMemFree.
PIDLIST_ABSOLUTE MakeFolderIdList(const std::string& path) {
  char* copy = static_cast<char*>(CoTaskMemAlloc(path.size() + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, path.c_str(), path.size() + 1);
  return reinterpret_cast<PIDLIST_ABSOLUTE>(copy);
}

// Refers to the live list: the next recorded dialog may move its elements, so don't keep pointers
// to single records.
const std::vector<ResponderRecord>& ResponderRecords() { return State().records; }

void ClearResponderRecords() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().records.clear();
}

void AddResponderRecord(ResponderRecord record) { Record(std::move(record)); }

// The id isn't checked against the box's buttons; MessageBox returns it as given.
void PushButtonAnswer(int buttonId) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().script.push_back({AnswerKind::Button, buttonId, "", 0});
}
void PushPathAnswer(const std::string& path) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().script.push_back({AnswerKind::Path, 0, path, 0});
}
void PushColourAnswer(COLORREF colour) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().script.push_back({AnswerKind::Colour, 0, "", colour});
}
void PushCancelAnswer() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().script.push_back({AnswerKind::Cancel, 0, "", 0});
}
// Misfit answers that a dialog discarded are no longer counted.
std::size_t PendingAnswerCount() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().script.size();
}

void SetResponderEcho(bool on) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().echo = on;
}

}  // namespace pl3

using namespace pl3;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  ResponderRecord record{ResponderKind::MessageBox, owner, Text(text), Text(caption), type, "", false, 0, ""};
  int result;
  if (MessageBoxBackend backend = Backend(&ResponderState::boxBackend)) {
    // The backend gets the caller's own pointers, so text and caption may be null here, unlike in
    // the record.
    result = backend(owner, text, caption, type);
  } else {
    Answer a;
    if (TakeAnswer(AnswerKind::Button, a)) {
      record.scripted = true;
      // A scripted Cancel gives IDCANCEL even for a box that has no Cancel button.
      result = a.kind == AnswerKind::Cancel ? IDCANCEL : a.button;
    } else {
      result = UnansweredMessageBoxResult(type);
    }
  }
  record.result = result;
  Record(std::move(record));
  return result;
}

DWORD CommDlgExtendedError() { return State().lastDialogError; }

// Also accepts the shorter version 400 layout, which lacks the fields later added at the end.
bool OpenFileNameSizeOk(DWORD size) { return size == sizeof(OPENFILENAME) || size == OPENFILENAME_SIZE_VERSION_400; }

BOOL GetOpenFileName(LPOPENFILENAME ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileName(LPOPENFILENAME ofn) { return RunFileDialog(ofn, true); }

PIDLIST_ABSOLUTE SHBrowseForFolder(LPBROWSEINFO info) {
  ResponderRecord record{ResponderKind::BrowseFolder, info ? info->hwndOwner : nullptr,
                         info ? Text(info->lpszTitle) : "", "", info ? info->ulFlags : 0, "", false, 0, ""};
  PIDLIST_ABSOLUTE list = nullptr;
  if (info) {
    if (FolderDialogBackend backend = Backend(&ResponderState::folderBackend)) {
      list = backend(info);
    } else {
      Answer a;
      if (TakeAnswer(AnswerKind::Path, a)) {
        record.scripted = true;
        if (a.kind == AnswerKind::Path) list = MakeFolderIdList(a.path);
      }
    }
    // A null list, whether from a cancel, no answer or a failed allocation, is recorded as result
    // 0. The list itself goes to the caller, who owns it.
    if (list) {
      record.answer = reinterpret_cast<const char*>(list);
      if (info->pszDisplayName) {
        std::string name = LastComponent(record.answer);
        // The caller's buffer must hold MAX_PATH characters; a longer name is cut to leave room
        // for the NUL.
        std::size_t n = std::min<std::size_t>(name.size(), MAX_PATH - 1);
        std::memcpy(info->pszDisplayName, name.data(), n);
        info->pszDisplayName[n] = '\0';
      }
    }
  }
  record.result = list ? 1 : 0;
  Record(std::move(record));
  return list;
}

BOOL SHGetPathFromIDList(PCIDLIST_ABSOLUTE list, LPSTR path) {
  if (!list || !path) return FALSE;
  const char* text = reinterpret_cast<const char*>(list);
  std::size_t n = std::strlen(text);
  // The buffer is taken to hold MAX_PATH characters including the NUL, so the longest path that
  // passes has MAX_PATH - 1. A longer one gives an empty string, not a cut path.
  if (n >= MAX_PATH) {
    path[0] = '\0';
    return FALSE;
  }
  std::memcpy(path, text, n + 1);
  return TRUE;
}

// malloc(0) may return null, which a caller would take for a failure, so at least one byte is
// requested.
void* CoTaskMemAlloc(SIZE_T size) { return std::malloc(size ? size : 1); }
void CoTaskMemFree(void* block) { std::free(block); }

BOOL ChooseColor(LPCHOOSECOLOR cc) {
  ResponderRecord record{ResponderKind::ChooseColour, cc ? cc->hwndOwner : nullptr, "", "", cc ? cc->Flags : 0,
                         "", false, 0, ""};
  State().lastDialogError = 0;
  BOOL result = FALSE;
  // Only the exact size is accepted here. A refused call leaves the script untouched but is still
  // recorded.
  if (cc && cc->lStructSize != sizeof(CHOOSECOLOR)) {
    State().lastDialogError = CDERR_STRUCTSIZE;
  } else if (cc) {
    if (ColourDialogBackend backend = Backend(&ResponderState::colourBackend)) {
      result = backend(cc);
    } else {
      Answer a;
      if (TakeAnswer(AnswerKind::Colour, a)) {
        record.scripted = true;
        if (a.kind == AnswerKind::Colour) {
          cc->rgbResult = a.colour;
          result = TRUE;
        }
      }
    }
    if (result) {
      // Exactly room for "#", six hex digits and the NUL. A COLORREF keeps red in its low byte, so
      // 0x000000FF is written as "#FF0000".
      char text[8];
      std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(cc->rgbResult), GetGValue(cc->rgbResult),
                    GetBValue(cc->rgbResult));
      record.answer = text;
    }
  }
  record.result = result;
  Record(std::move(record));
  return result;
}
