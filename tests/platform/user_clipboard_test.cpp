// Global memory blocks, the clipboard (in process, and mirrored to a desktop
// that converts to UTF-8) and the edit control's copy, cut and paste.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/controls.h"
#include "platform/kernel_base.h"
#include "platform/user.h"

namespace {

// Returns an unlocked block that includes the terminating null. The caller owns it until
// SetClipboardData accepts it.
HGLOBAL Block(const std::string& text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  return h;
}

// Replaces the clipboard's content with the text. A refused open returns before the block is
// allocated, so nothing is left over. On success SetClipboardData returns the same handle, and
// from then on the clipboard owns the block, so it is not freed here.
bool Put(HWND owner, const std::string& text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  HGLOBAL h = Block(text);
  bool ok = SetClipboardData(CF_TEXT, h) == h;
  CloseClipboard();
  return ok;
}

// The clipboard's text; "<none>" when it holds none.
std::string Got() {
  // A refused open has its own answer, so that a test can tell a clipboard still held from an
  // empty one.
  if (!OpenClipboard(nullptr)) return "<not opened>";
  std::string out = "<none>";
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    const char* p = static_cast<const char*>(GlobalLock(h));
    // The length is bounded by the block's size in case no null ends the text. The copy is made
    // before unlocking and closing, since the block stays the clipboard's and may go when its
    // content is replaced.
    out.assign(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

TEST(GlobalMemory, BlocksLockUnlockAndFree) {
  // Counts are compared with this starting value, so blocks that already exist do not matter.
  std::size_t live = pl3::LiveGlobalBlockCount();
  HGLOBAL h = GlobalAlloc(GHND, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 16u);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::count(p, p + 16, 0), 16);  // GMEM_ZEROINIT
  // The second lock gives the same address and raises the count to two. The first unlock then
  // returns true. The second returns false because the count reached zero, and the third returns
  // false because nothing was locked; the last error alone tells these two apart.
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_TRUE(GlobalUnlock(h));  // one lock remains
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
  EXPECT_EQ(pl3::LiveGlobalBlockCount(), live + 1);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(pl3::LiveGlobalBlockCount(), live);
  // A freed handle is stale everywhere.
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GlobalSize(h), 0u);
  // GlobalFree answers null on success and the handle itself on failure.
  EXPECT_EQ(GlobalFree(h), h);
  // A fixed block's handle is its address.
  HGLOBAL fixed = GlobalAlloc(GPTR, 4);
  EXPECT_EQ(GlobalLock(fixed), fixed);
  GlobalUnlock(fixed);
  EXPECT_EQ(GlobalFree(fixed), nullptr);
  EXPECT_EQ(GlobalAlloc(0x8000, 4), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Gives each test two top-level windows of one class, so that one can hold the clipboard while the
// other is refused or takes over.
class ClipboardTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "Clip_Test";
    ASSERT_NE(RegisterClassA(&wc), 0);
    a_ = CreateWindowExA(0, "Clip_Test", "A", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    b_ = CreateWindowExA(0, "Clip_Test", "B", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  }
  HWND a_ = nullptr, b_ = nullptr;
};

TEST_F(ClipboardTest, TextGoesRoundTheClipboardAndReplacedBlocksAreFreed) {
  EXPECT_EQ(Got(), "<none>");
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  // Taken while the clipboard is empty, so the later counts show what it owns: one block after
  // each replacement, none after EmptyClipboard.
  std::size_t live = pl3::LiveGlobalBlockCount();
  ASSERT_TRUE(Put(a_, "caf\xE9\r\nline"));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(Got(), "caf\xE9\r\nline");
  ASSERT_TRUE(Put(b_, "second"));
  EXPECT_EQ(Got(), "second");
  EXPECT_EQ(pl3::LiveGlobalBlockCount(), live + 1);  // the first block went with its text
  // Set again without emptying: the new block replaces the old one.
  ASSERT_TRUE(OpenClipboard(b_));
  EXPECT_NE(SetClipboardData(CF_TEXT, Block("third")), nullptr);
  CloseClipboard();
  EXPECT_EQ(Got(), "third");
  EXPECT_EQ(pl3::LiveGlobalBlockCount(), live + 1);
  ASSERT_TRUE(OpenClipboard(a_));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_EQ(pl3::LiveGlobalBlockCount(), live);
  EXPECT_EQ(Got(), "<none>");
}

TEST_F(ClipboardTest, MisuseFailsCleanly) {
  HGLOBAL h = Block("x");
  // A refused block stays with the caller, which is why h can be offered again below and is freed
  // by the test.
  EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);  // not open
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  ASSERT_TRUE(OpenClipboard(a_));
  EXPECT_FALSE(OpenClipboard(b_));  // held by another window
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Opening twice does not nest: the single CloseClipboard below is enough for b_ to open it
  // afterwards.
  EXPECT_TRUE(OpenClipboard(a_));  // the holder may open it again
  EXPECT_EQ(SetClipboardData(2 /* a bitmap */, h), nullptr);
  GlobalFree(h);
  EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);  // a freed block
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetClipboardData(2), nullptr);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(OpenClipboard(reinterpret_cast<HWND>(0x1234)));
  // Its holder destroyed, the clipboard is free again.
  ASSERT_TRUE(OpenClipboard(b_));
  DestroyWindow(b_);
  // b_ is refused because its handle no longer names a window, while a_ shows that the hold went
  // with the destroyed window.
  EXPECT_FALSE(OpenClipboard(b_));
  EXPECT_TRUE(OpenClipboard(a_));
  EXPECT_TRUE(CloseClipboard());
}

// A desktop clipboard holding UTF-8 with LF line ends.
struct FakeDesktop {
  // The state is static because the host services are plain function pointers with no object to
  // carry it. It outlives a test, so the test sets it before use.
  static inline bool has = false;
  static inline std::string text;
  static inline int writes = 0;
  static void Grab(bool) {}
  static bool Has() { return has; }
  static std::string Text() { return text; }
  static void SetText(const char* utf8) {
    text = utf8;
    has = !text.empty();
    writes++;
  }
};

TEST_F(ClipboardTest, TheDesktopClipboardSpeaksUtf8WithLineFeeds) {
  // Static, so that the registered pointer stays valid until it is replaced by null at the end.
  static const pl3::backend::HostServices host{&FakeDesktop::Grab, &FakeDesktop::Has, &FakeDesktop::Text,
                                               &FakeDesktop::SetText, [](HWND) {}};
  FakeDesktop::has = false;
  FakeDesktop::text.clear();
  pl3::backend::SetHostServices(&host);
  EXPECT_TRUE(Put(a_, "caf\xE9 \x80\r\nnext"));
  // E9 becomes C3 A9, the euro sign 80 becomes E2 82 AC, and CR LF becomes a lone LF.
  EXPECT_EQ(FakeDesktop::text, "caf\xC3\xA9 \xE2\x82\xAC\nnext");
  EXPECT_EQ(Got(), "caf\xE9 \x80\r\nnext");  // ours, unchanged
  // Another program copies: its text wins, in our code page.
  FakeDesktop::text = "\xCE\xA9 ok\nzwei\r\ndrei";
  // The omega has no place in the code page and becomes one question mark, not one for each of its
  // two bytes. The lone LF gains a CR, while the existing CR LF is not doubled.
  EXPECT_EQ(Got(), "? ok\r\nzwei\r\ndrei");
  // An emptied desktop clipboard counts as empty here too, even though this process put text on it
  // earlier.
  FakeDesktop::has = false;
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(Got(), "<none>");
  // Without this, later tests in the same process would still go to the fake desktop.
  pl3::backend::SetHostServices(nullptr);
}

class EditClipboardTest : public ClipboardTest {
 protected:
  // Makes an edit control in a_, shows the parent and gives the control the focus, so that
  // injected keys reach it.
  HWND Edit(DWORD style, const char* text) {
    HWND e = CreateWindowExA(0, "EDIT", text, WS_CHILD | WS_VISIBLE | style, 0, 0, 150, 20, a_, nullptr, nullptr,
                             nullptr);
    ShowWindow(a_, SW_SHOW);
    SetFocus(e);
    return e;
  }
  static std::string Text(HWND e) {
    char buf[256];
    GetWindowTextA(e, buf, sizeof buf);
    return buf;
  }
};

TEST_F(EditClipboardTest, CopyCutAndPasteByKeysAndMessages) {
  HWND e = Edit(0, "hello world");
  SendMessageA(e, EM_SETSEL, 0, 5);
  // The flags after the key are Shift and Ctrl, so this is Ctrl+C. PumpMessages has to run before
  // the result is read, as it delivers the stroke.
  pl3::InjectKeyStroke('C', false, true);
  pl3::PumpMessages();
  EXPECT_EQ(Got(), "hello");
  EXPECT_EQ(Text(e), "hello world");
  // The end of a selection is exclusive: 5 to 11 takes the space and "world".
  SendMessageA(e, EM_SETSEL, 5, 11);
  pl3::InjectKeyStroke('X', false, true);
  pl3::PumpMessages();
  EXPECT_EQ(Got(), " world");
  EXPECT_EQ(Text(e), "hello");
  // An empty selection is just the caret, so the paste inserts at the start and replaces nothing.
  SendMessageA(e, EM_SETSEL, 0, 0);
  pl3::InjectKeyStroke('V', false, true);
  pl3::PumpMessages();
  EXPECT_EQ(Text(e), " worldhello");
  // The same through messages, and the keys of the other convention.
  SendMessageA(e, EM_SETSEL, 1, 6);
  // The text is " worldhello" here, so 1 to 6 is "world" without the space.
  SendMessageA(e, WM_COPY, 0, 0);
  EXPECT_EQ(Got(), "world");
  SendMessageA(e, WM_CUT, 0, 0);
  EXPECT_EQ(Text(e), " hello");
  SendMessageA(e, EM_SETSEL, 6, 6);
  SendMessageA(e, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(e), " helloworld");
  SendMessageA(e, EM_SETSEL, 0, 1);
  pl3::InjectKeyStroke(VK_DELETE, true);  // Shift+Delete cuts
  pl3::PumpMessages();
  EXPECT_EQ(Text(e), "helloworld");
  EXPECT_EQ(Got(), " ");
  SendMessageA(e, EM_SETSEL, 0, 5);
  pl3::InjectKeyStroke(VK_INSERT, false, true);  // Ctrl+Insert copies
  pl3::PumpMessages();
  SendMessageA(e, EM_SETSEL, 10, 10);
  pl3::InjectKeyStroke(VK_INSERT, true);  // Shift+Insert pastes
  pl3::PumpMessages();
  EXPECT_EQ(Text(e), "helloworldhello");
}

TEST_F(EditClipboardTest, ReadOnlyPasswordAndSingleLineRules) {
  ASSERT_TRUE(Put(a_, "keep"));
  HWND ro = Edit(ES_READONLY, "fixed");
  // With "fix" selected, a paste or cut that got through would change the text, and a cut would
  // also replace "keep".
  SendMessageA(ro, EM_SETSEL, 0, 3);
  SendMessageA(ro, WM_PASTE, 0, 0);
  SendMessageA(ro, WM_CUT, 0, 0);
  EXPECT_EQ(Text(ro), "fixed");
  EXPECT_EQ(Got(), "keep");
  SendMessageA(ro, WM_COPY, 0, 0);  // reading is allowed
  EXPECT_EQ(Got(), "fix");
  HWND secret = Edit(ES_PASSWORD, "secret");
  // From 0 to -1 selects everything, so the refusals below are not due to an empty selection.
  SendMessageA(secret, EM_SETSEL, 0, -1);
  SendMessageA(secret, WM_COPY, 0, 0);
  SendMessageA(secret, WM_CUT, 0, 0);
  EXPECT_EQ(Got(), "fix");  // a password never leaves its field
  EXPECT_EQ(Text(secret), "secret");
  ASSERT_TRUE(Put(a_, "one\r\ntwo"));
  HWND single = Edit(0, "");
  // A single-line control takes the pasted text up to its first line break.
  SendMessageA(single, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(single), "one");
  HWND multi = Edit(ES_MULTILINE, "");
  SendMessageA(multi, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(multi), "one\r\ntwo");
  // Nothing on the clipboard: the paste changes nothing.
  ASSERT_TRUE(OpenClipboard(a_));
  EmptyClipboard();
  CloseClipboard();
  SendMessageA(multi, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(multi), "one\r\ntwo");
  // The clipboard held open elsewhere: copy and paste give up quietly.
  ASSERT_TRUE(OpenClipboard(nullptr));
  // With "one" selected, a copy that got through would show up in the last check. That check needs
  // the clipboard closed first, or Got would report it as not opened.
  SendMessageA(multi, EM_SETSEL, 0, 3);
  SendMessageA(multi, WM_COPY, 0, 0);
  SendMessageA(multi, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(multi), "one\r\ntwo");
  CloseClipboard();
  EXPECT_EQ(Got(), "<none>");
}

}  // namespace
