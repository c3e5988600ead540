// One image decoder serves the session: it starts at the first image and
// again only once it ended, each image under its own limits, the images of
// a 3D view in one request. Its answers are believed only when they agree
// with the image's own bytes (a program in its place that lies is caught).
// A wait for it keeps the windows painting, shows after a second that the
// program waits and on what, and ends at Escape, at its box's Cancel and at
// the session's end.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialogs.h"
#include "platform/helper_wait.h"
#include "platform/image_decoder_process.h"
#include "platform/image_decoding.h"
#include "platform/image_files.h"
#include "platform/image_headers.h"
#include "platform/user.h"
#include "tests/support/image_bytes.h"
#include "tests/support/png_bytes.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_windows.h"

// Named: the folder's tests are built as one unit, whose unnamed namespaces
// are one.
namespace image_decoder_session {

using Clock = std::chrono::steady_clock;

constexpr int kPng = 13, kJpeg = 2, kIco = 1;

// This process's children that run now (the session's decoder among them).
std::vector<pid_t> RunningChildren() {
  std::ifstream list("/proc/self/task/" + std::to_string(getpid()) + "/children");
  std::vector<pid_t> pids;
  for (pid_t pid = 0; list >> pid;) pids.push_back(pid);
  return pids;
}

std::string WriteImage(const std::string& name, const std::string& bytes) {
  const std::string path = pl3test::MakeTempDir("decoder-session") + "/" + name;
  pl3test::WriteFileBytes(path, bytes);
  return path;
}

std::string Png128() {
  const std::vector<std::uint8_t> rows(128 * 128 * 3, 0x80);
  const std::vector<std::uint8_t> png = pl3test::MakePngBytes(128, 128, 8, 2, rows);
  return std::string(png.begin(), png.end());
}

// The fake decoder in the decoder's place, doing what `mode` says (a fresh
// one: the next image starts it).
class FakeDecoder {
 public:
  explicit FakeDecoder(const std::string& mode, const std::string& log = {}) {
    pl3::EndImageDecoder();
    setenv("PL3_FAKE_DECODER", mode.c_str(), 1);
    if (!log.empty()) setenv("PL3_FAKE_DECODER_LOG", log.c_str(), 1);
    pl3::SetImageDecoderProgram(PL3_FAKE_IMAGE_DECODER);
  }
  ~FakeDecoder() {
    pl3::EndImageDecoder();
    unsetenv("PL3_FAKE_DECODER");
    unsetenv("PL3_FAKE_DECODER_LOG");
    pl3::SetImageDecoderProgram("");
  }
  FakeDecoder(const FakeDecoder&) = delete;
  FakeDecoder& operator=(const FakeDecoder&) = delete;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---- One decoder for the session --------------------------------------------------------

// Images of every kind of request go to the decoder the first started; one
// that ends (a cut picture makes it stop at the end of its bytes) is
// replaced at the next image, not before.
TEST(ImageDecoderSession, OneDecoderServesTheImagesOfTheSession) {
  const std::string png = pl3test::MakePng(pl3test::ColourPicture());
  const std::string path = WriteImage("a.png", png);
  pl3::DecodedPng decoded;
  ASSERT_TRUE(pl3::DecodeImageBytes(png.data(), png.size(), decoded));
  const std::vector<pid_t> first = RunningChildren();
  ASSERT_EQ(first.size(), 1u) << "one decoder runs after the first image";
  pl3::ImageFileInfo info;
  ASSERT_TRUE(pl3::ReadImageFileInfo(path.c_str(), pl3::kImageFormatUnknown, info));
  pl3::OneBitImage bits;
  ASSERT_TRUE(pl3::LoadOneBitImage(path.c_str(), kPng, bits));
  std::vector<pl3::DecodedPng> each;
  pl3::DecodeImageBytesEach({{png.data(), png.size()}, {png.data(), png.size()}}, pl3::kAnyImageFormat, each);
  EXPECT_EQ(each[1].width, 7);
  EXPECT_EQ(RunningChildren(), first) << "the same decoder served every image";

  const std::string pict = pl3test::MakePict(pl3test::ColourPicture());
  std::string why;
  EXPECT_FALSE(pl3::DecodeImageBytes(pict.data(), pict.size() - 20, decoded, pl3::kAnyImageFormat, &why));
  EXPECT_EQ(why, pl3::kCutShortText);
  EXPECT_TRUE(RunningChildren().empty()) << "the decoder that stopped was reaped";
  ASSERT_TRUE(pl3::DecodeImageBytes(png.data(), png.size(), decoded));
  const std::vector<pid_t> second = RunningChildren();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(second, first) << "a fresh decoder took the next image";
}

// The tiles of a 3D view go to the decoder in one request, and every tile
// comes back.
TEST(ImageDecoderSession, ImagesDecodedTogetherGoInOneRequest) {
  const std::string png = pl3test::MakePng(pl3test::ColourPicture());
  const pl3::ImageHeaderFacts facts =
      pl3::ReadImageHeaderFacts(kPng, reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
  const std::string log = pl3test::MakeTempDir("decoder-log") + "/requests";
  FakeDecoder fake("answer 13 7 5 " + std::to_string(facts.bitsPerPixel ? facts.bitsPerPixel : 24), log);
  std::vector<pl3::ImageBytes> tiles(32, pl3::ImageBytes{png.data(), png.size()});
  std::vector<pl3::DecodedPng> decoded;
  std::vector<std::string> why;
  pl3::DecodeImageBytesEach(tiles, pl3::ImageFormatBit(kPng), decoded, &why);
  for (std::size_t i = 0; i < decoded.size(); ++i) EXPECT_EQ(decoded[i].width, 7) << "tile " << i << ": " << why[i];
  EXPECT_EQ(ReadText(log), "request 32\n");
}

// ---- Answers held to the image ----------------------------------------------------------

// An icon whose image's width field is 1,048,576, its height 64: as many
// pixels as an image may have, in a few hundred bytes.
std::string IconOfHugeWidth() {
  std::string ico = pl3test::MakeIco(pl3test::ColourPicture());
  const std::size_t image = static_cast<unsigned char>(ico[18]) | (static_cast<unsigned char>(ico[19]) << 8);
  const std::uint32_t width = 1048576, height = 128;  // the mask's rows counted
  for (int k = 0; k < 4; ++k) {
    ico[image + 4 + k] = static_cast<char>(width >> (8 * k));
    ico[image + 8 + k] = static_cast<char>(height >> (8 * k));
  }
  return ico;
}

// A program in the decoder's place that lies about the size, the bits a
// pixel or the format is caught: the image is refused with what it said
// and what the image says, and it is not asked again.
TEST(ImageDecoderSession, AnAnswerThatDisagreesWithTheImageIsRefusedWithTheReason) {
  const std::string png = Png128();
  const std::string pngPath = WriteImage("square.png", png);
  const std::string icoPath = WriteImage("wide.ico", IconOfHugeWidth());
  pl3test::Picture square{80, 80, std::vector<std::uint32_t>(80 * 80, 0xFF0000)};
  for (int i = 0; i < 80; ++i) square.pixels[static_cast<std::size_t>(i) * 81] = 0x00FF00;
  const std::string gifPath = WriteImage("square.gif", pl3test::MakeGif(square));
  const std::string pcdPath = WriteImage("photo.pcd", std::string(4096, '\0'));  // its base size is the format's
  const std::string xbmPath = WriteImage("a.xbm", pl3test::MakeXbm(pl3test::MonoPicture()));
  const std::string bmpPath = WriteImage("a.bmp", pl3test::MakeBmp(pl3test::ColourPicture()));
  const struct {
    const char* lie;
    const std::string& path;
    std::string why;
  } cases[] = {
      {"answer 13 268435456 1 24", pngPath,
       "the image decoder answered 268435456 x 1 pixels where its header says 128 x 128"},
      {"answer 13 128 128 4294967295", pngPath,
       "the image decoder answered 4294967295 bits a pixel, which no image has"},
      {"answer 50 128 128 24", pngPath, "the image decoder answered format 50, which the image library does not have"},
      {"answer 2 128 128 24", pngPath, "the image decoder read it as a JPEG image where its bytes show a PNG image"},
      {"answer 1 1048576 64 32", icoPath, "its header says 1048576 x 64 pixels, more than its image data holds"},
      // A GIF at a quarter of its size, a photo CD at half its base size, and
      // plausible bits a pixel the header does not give.
      {"answer 25 40 40 4", gifPath, "the image decoder answered 40 x 40 pixels where its header says 80 x 80"},
      {"answer 9 384 256 24", pcdPath, "the image decoder answered 384 x 256 pixels where its header says 768 x 512"},
      {"answer 22 7 5 32", xbmPath, "the image decoder answered 32 bits a pixel where its header says 1"},
      {"answer 0 7 5 32", bmpPath, "the image decoder answered 32 bits a pixel where its header says 24"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lie);
    FakeDecoder fake(c.lie);
    pl3::ImageFileInfo info;
    std::string why;
    EXPECT_FALSE(pl3::ReadImageFileInfo(c.path.c_str(), pl3::kImageFormatUnknown, info, &why));
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(info.width, 0);
    EXPECT_TRUE(RunningChildren().empty()) << "the decoder that lied was ended";
    pl3::OneBitImage bits;
    why.clear();
    EXPECT_FALSE(pl3::LoadOneBitImage(c.path.c_str(), pl3::kImageFormatUnknown, bits, &why));
    EXPECT_EQ(why, c.why) << "one bit a pixel";
  }
  // A format other than the one asked for.
  FakeDecoder fake("answer 2 128 128 24");
  pl3::ImageFileInfo info;
  std::string why;
  EXPECT_FALSE(pl3::ReadImageFileInfo(pngPath.c_str(), kPng, info, &why));
  EXPECT_EQ(why, "the image decoder read it as a JPEG image where a PNG image was asked for");
}

// The decoder itself refuses the icon of a huge width, with the same reason.
TEST(ImageDecoderSession, AnIconWhoseWidthPassesItsBytesIsRefused) {
  const std::string path = WriteImage("wide.ico", IconOfHugeWidth());
  pl3::ImageFileInfo info;
  std::string why;
  EXPECT_FALSE(pl3::ReadImageFileInfo(path.c_str(), pl3::kImageFormatUnknown, info, &why));
  EXPECT_EQ(why, "its header says 1048576 x 64 pixels, more than its image data holds");
  EXPECT_EQ(pl3::ImageFileFormat(path.c_str(), &why), kIco) << "its format is known all the same";
}

// ---- Limits for each image --------------------------------------------------------------

// A decoder stopped in the middle of an image is killed at the image's time
// limit, and the next image gets a fresh one.
TEST(ImageDecoderSession, AStoppedDecoderIsKilledAtTheImagesTimeAndTheNextImageStartsAnother) {
  pl3::ImageDecoderLimits limits;
  limits.seconds = 2;
  pl3::SetImageDecoderLimits(limits);
  const std::string png = pl3test::MakePng(pl3test::ColourPicture());
  pl3::DecodedPng decoded;
  ASSERT_TRUE(pl3::DecodeImageBytes(png.data(), png.size(), decoded));
  const std::vector<pid_t> stopped = RunningChildren();
  ASSERT_EQ(stopped.size(), 1u);
  kill(stopped[0], SIGSTOP);
  std::string why;
  const auto start = Clock::now();
  EXPECT_FALSE(pl3::DecodeImageBytes(png.data(), png.size(), decoded, pl3::kAnyImageFormat, &why));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(limits.seconds + 6));
  EXPECT_EQ(why, "the image decoder took longer than 2 seconds");
  EXPECT_TRUE(RunningChildren().empty()) << "the stopped decoder was killed";
  ASSERT_TRUE(pl3::DecodeImageBytes(png.data(), png.size(), decoded));
  EXPECT_EQ(decoded.width, 7);
}

// The processor time is each image's own: images that together take more
// than the limit are each decoded, one that takes more by itself ends the
// decoder (the fake takes the limits as the decoder does).
TEST(ImageDecoderSession, TheProcessorTimeLimitHoldsForEachImage) {
  pl3::ImageDecoderLimits limits;
  limits.cpuSeconds = 1;
  pl3::SetImageDecoderLimits(limits);
  const std::string png = pl3test::MakePng(pl3test::ColourPicture());
  {
    FakeDecoder fake("burn 600");
    std::vector<pl3::DecodedPng> decoded;
    std::vector<std::string> why;
    pl3::DecodeImageBytesEach(std::vector<pl3::ImageBytes>(4, pl3::ImageBytes{png.data(), png.size()}),
                              pl3::kAnyImageFormat, decoded, &why);
    EXPECT_EQ(why, std::vector<std::string>(4, "burnt")) << "2.4 seconds in all, 0.6 for each";
  }
  FakeDecoder fake("burn 2500");
  pl3::DecodedPng decoded;
  std::string why;
  EXPECT_FALSE(pl3::DecodeImageBytes(png.data(), png.size(), decoded, pl3::kAnyImageFormat, &why));
  EXPECT_EQ(why, "the image decoder ended before it answered: killed by signal 24 (CPU time limit exceeded)");
}

// ---- The wait --------------------------------------------------------------------------

// What the test window saw while the program waited: painted, it looks for
// the wait's box and acts as the case says.
struct Seen {
  enum Act { kNothing, kEscape, kEscapeAtTheBox, kCancelButton, kSessionEnd } act = kNothing;
  int paints = 0;
  std::int64_t boxAfterMs = -1;
  std::string boxText;
  bool endSession = false;
  Clock::time_point start = Clock::now();
};
Seen* gSeen = nullptr;

HWND WaitBox() { return FindWindowA(nullptr, pl3::kHelperWaitCaption); }

LRESULT CALLBACK WatchingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENDSESSION && gSeen) gSeen->endSession = true;
  if (message != WM_PAINT || !gSeen) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT ps;
  BeginPaint(window, &ps);
  EndPaint(window, &ps);
  Seen& seen = *gSeen;
  if (seen.paints++ == 0 && seen.act == Seen::kEscape) pl3::InjectKeyStroke(VK_ESCAPE);
  if (seen.paints == 1 && seen.act == Seen::kSessionEnd) raise(SIGTERM);
  if (HWND box = WaitBox(); box && seen.boxAfterMs < 0) {
    seen.boxAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - seen.start).count();
    char text[256] = {};
    GetDlgItemTextA(box, pl3::kHelperWaitTextId, text, sizeof text);
    seen.boxText = text;
    if (seen.act == Seen::kEscapeAtTheBox) pl3::InjectKeyStroke(VK_ESCAPE);
    if (seen.act == Seen::kCancelButton) pl3::InjectClick(GetDlgItem(box, IDCANCEL), POINT{5, 5});
  }
  InvalidateRect(window, nullptr, FALSE);  // painted again at the wait's next look
  return 0;
}

HWND MakeWatchingWindow() { return MakeShownTestWindow("WatchingTheWait", &WatchingProc); }

// The file read with the decoder hanging, the wait shown or not.
std::string ReadWhileTheDecoderHangs(Seen& seen, const std::string& path, bool shown) {
  gSeen = &seen;
  seen.start = Clock::now();
  pl3::ImageFileInfo info;
  std::string why;
  if (shown) {
    const pl3::ImageDecodeWaitShown waitShown;
    EXPECT_FALSE(pl3::ReadImageFileInfo(path.c_str(), pl3::kImageFormatUnknown, info, &why));
  } else {
    EXPECT_FALSE(pl3::ReadImageFileInfo(path.c_str(), pl3::kImageFormatUnknown, info, &why));
  }
  gSeen = nullptr;
  return why;
}

// The session's end (SIGTERM) as the window named gets it; put back with the test.
struct SessionEndsAt {
  explicit SessionEndsAt(HWND window) { pl3::CloseWindowOnSignals(window); }
  ~SessionEndsAt() { pl3::CloseWindowOnSignals(nullptr); }
};

struct WaitCase {
  const char* name;
  Seen::Act act;
  const char* why;
  bool boxShown;
};

class ImageDecoderWait : public testing::TestWithParam<WaitCase> {};

// The decoder hangs on the image: the window is painted all through the
// wait; after a second the box names the decoder and the file; Escape
// (before or at the box) or the box's Cancel ends the wait long before the
// image's time is up, the hanging decoder killed.
TEST_P(ImageDecoderWait, TheWindowPaintsTheBoxNamesTheFileAndTheUserEndsTheWait) {
  const WaitCase& c = GetParam();
  FakeDecoder fake("hang");
  const std::string path = WriteImage("hangs on this.png", pl3test::MakePng(pl3test::ColourPicture()));
  HWND window = MakeWatchingWindow();
  Seen seen;
  seen.act = c.act;
  const auto start = Clock::now();
  std::string why;
  {
    const SessionEndsAt ends(window);
    why = ReadWhileTheDecoderHangs(seen, path, true);
  }
  EXPECT_EQ(seen.endSession, c.act == Seen::kSessionEnd) << "the frame got the session's end during the wait";
  EXPECT_EQ(why, c.why);
  EXPECT_TRUE(pl3::IsEndedImageWait(why));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(8)) << "the wait ran on towards the image's 20 seconds";
  EXPECT_GT(seen.paints, 1) << "the window was not painted during the wait";
  if (c.boxShown) {
    EXPECT_GE(seen.boxAfterMs, pl3::kHelperWaitBoxDelayMs);
    EXPECT_EQ(seen.boxText, "Waiting for the image decoder: hangs on this.png");
  } else {
    EXPECT_EQ(seen.boxAfterMs, -1) << "the box showed before the second was up";
  }
  EXPECT_EQ(WaitBox(), nullptr) << "the box stayed after the wait";
  EXPECT_TRUE(RunningChildren().empty()) << "the hanging decoder was not killed";
  DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ImageDecoderWait,
    testing::Values(WaitCase{"Escape", Seen::kEscape, "the wait for the image decoder was cancelled", false},
                    WaitCase{"EscapeAtTheBox", Seen::kEscapeAtTheBox, "the wait for the image decoder was cancelled",
                             true},
                    WaitCase{"CancelButton", Seen::kCancelButton, "the wait for the image decoder was cancelled", true},
                    WaitCase{"SessionEnd", Seen::kSessionEnd, "the session ended while the image decoder worked",
                             false}),
    [](const testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

// A wait made without ImageDecodeWaitShown (the program's own images)
// hands out nothing, but ends at the session's end all the same: the
// thread is back in its loop at once, where the backups are written.
TEST(ImageDecoderSession, AWaitNotShownHandsOutNothingAndEndsAtTheSessionsEnd) {
  FakeDecoder fake("hang");
  const std::string path = WriteImage("hangs.png", pl3test::MakePng(pl3test::ColourPicture()));
  HWND window = MakeWatchingWindow();
  Seen seen;
  const auto start = Clock::now();
  std::string why;
  {
    const SessionEndsAt ends(window);
    std::thread signal([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      kill(getpid(), SIGTERM);
    });
    why = ReadWhileTheDecoderHangs(seen, path, false);
    signal.join();
  }
  EXPECT_EQ(why, "the session ended while the image decoder worked");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
  EXPECT_EQ(seen.paints, 0) << "a wait not shown handed out a paint";
  EXPECT_FALSE(seen.endSession);
  EXPECT_TRUE(RunningChildren().empty());
  DestroyWindow(window);
}

}  // namespace image_decoder_session
