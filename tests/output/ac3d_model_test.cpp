// The AC3D reader: the header, tokens, object words, surfaces and their
// flags, the palette across files, the normal pass, bad counts and indices,
// textures found beside the model, every model of the shared test data, and
// drawing a tree through an off-screen context.
#include "output/ac3d_model.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "output/sgi_image.h"
#include "platform/gl_context.h"
#include "platform/file_checks.h"
#include "platform/user.h"
#include "tests/support/bad_files.h"
#include "tests/support/test_paths.h"

namespace {

struct TreeDeleter {
  void operator()(ACObject* o) const { ac_free_object_tree(o); }
};
using Tree = std::unique_ptr<ACObject, TreeDeleter>;

Tree Load(const std::string& text) { return Tree(ac_load_ac_bytes(text.data(), text.size(), nullptr)); }

// One poly with the given body lines inside a world.
std::string World(const std::string& materials, const std::string& poly) {
  return "AC3Db\n" + materials + "OBJECT world\nkids 1\nOBJECT poly\n" + poly + "kids 0\n";
}

const std::string kRedMaterial =
    "MATERIAL \"red\" rgb 1 0 0  amb 0.2 0.2 0.2  emis 0 0 0  spec 0.5 0.5 0.5  shi 10  trans 0\n";
const std::string kSquare = "numvert 4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n";

std::string Surface(const std::string& flags, int mat, const std::string& refs) {
  return "SURF " + flags + "\nmat " + std::to_string(mat) + "\n" + refs;
}
const std::string kSquareRefs = "refs 4\n0 0 0\n1 1 0\n2 1 1\n3 0 1\n";

// The model's objects in depth-first order.
void Walk(const ACObject* o, const std::function<void(const ACObject&)>& f) {
  f(*o);
  for (const ACObject* k : o->kids) Walk(k, f);
}

// A hidden window with a current off-screen context: texture lines and
// drawing need one.
class Ac3dTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "Ac3dTestGl";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "Ac3dTestGl", "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    HDC dc = GetDC(window_);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    pfd.iPixelType = PFD_TYPE_RGBA;
    SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
    context_ = wglCreateContext(dc);
    ASSERT_NE(context_, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, context_));
    ReleaseDC(window_, dc);
  }
  void TearDown() override {
    wglDeleteContext(context_);
    DestroyWindow(window_);
  }
  HWND window_ = nullptr;
  HGLRC context_ = nullptr;
};

TEST_F(Ac3dTest, OnlyTheFirstFourCharactersOfTheHeaderCount) {
  const std::string body = "OBJECT world\nkids 0\n";
  struct Case {
    const char* header;
    bool loads;
  } cases[] = {{"AC3Db\n", true}, {"AC3D\n", true}, {"AC3Dxyz trailing\n", true},
               {"ac3db\n", false}, {"AC3\n", false}, {"\n", false}, {"", false}};
  for (const Case& c : cases) {
    const std::string text = c.header + body;
    EXPECT_EQ(Load(text) != nullptr, c.loads) << c.header;
  }
  EXPECT_EQ(ac_load_ac("/nonexistent/none.ac"), nullptr);
  // A header and no OBJECT line: no tree.
  EXPECT_EQ(Load("AC3Db\n" + kRedMaterial), nullptr);
}

TEST_F(Ac3dTest, TokensSplitAtBlanksAndQuotesHoldThem) {
  struct Case {
    const char* line;
    std::vector<std::string> want;
  } cases[] = {
      {"name \"two words\"\r\n", {"name", "two words"}},
      {"  a\tb  c\n", {"a", "b", "c"}},
      {"MATERIAL \"\" rgb 1", {"MATERIAL", "", "rgb", "1"}},
      {"x \"say \\\"hi\\\" \\\\ end\" y", {"x", "say \"hi\" \\ end", "y"}},
      {"t \"open to the end\r\n", {"t", "open to the end"}},
      {"t \"a\"b", {"t", "a", "b"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::string buffer = c.line;
    char* tokens[kACMaxTokens] = {};
    int count = -1;
    EXPECT_EQ(ac_parse_tokens(buffer.data(), &count, tokens), static_cast<int>(c.want.size())) << c.line;
    ASSERT_EQ(count, static_cast<int>(c.want.size())) << c.line;
    for (int i = 0; i < count; ++i) EXPECT_EQ(tokens[i], c.want[static_cast<std::size_t>(i)]) << c.line;
  }
  // Tokens past the table's size are ignored.
  std::string many;
  for (int i = 0; i < 40; ++i) many += std::to_string(i) + " ";
  char* tokens[kACMaxTokens] = {};
  int count = 0;
  EXPECT_EQ(ac_parse_tokens(many.data(), &count, tokens), kACMaxTokens);
  EXPECT_STREQ(tokens[kACMaxTokens - 1], "29");
}

TEST_F(Ac3dTest, ObjectWordsFillTheRecord) {
  const std::string text = World(kRedMaterial,
                                 "name \"the part\"\ndata 7\nab\ncd\ne\n\ntexrep 2 3\ntexoff 0.5 0.25\n"
                                 "rot 0 1 0 -1 0 0 0 0 1\nloc 1 2 3\ncrease 30.5\nurl \"http://x\"\nunknown 1 2\n" +
                                     kSquare + "numsurf 1\n" + Surface("0x10", 0, kSquareRefs));
  Tree root = Load(text);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->type, kACObjectWorld);
  ASSERT_EQ(root->num_kids, 1);
  const ACObject& p = *root->kids[0];
  EXPECT_EQ(p.type, kACObjectPoly);
  EXPECT_EQ(p.name, "the part");
  EXPECT_EQ(p.data, "ab\ncd\ne");
  EXPECT_EQ(p.url, "http://x");
  EXPECT_FLOAT_EQ(p.texture_repeat_x, 2);
  EXPECT_FLOAT_EQ(p.texture_repeat_y, 3);
  EXPECT_FLOAT_EQ(p.texture_offset_x, 0.5f);
  EXPECT_FLOAT_EQ(p.texture_offset_y, 0.25f);
  EXPECT_FLOAT_EQ(p.rot[1], 1);
  EXPECT_FLOAT_EQ(p.rot[3], -1);
  EXPECT_FLOAT_EQ(p.loc[2], 3);
  EXPECT_FLOAT_EQ(p.crease, 30.5f);
  EXPECT_EQ(p.texture, -1);
  ASSERT_EQ(p.num_vert, 4);
  EXPECT_FLOAT_EQ(p.vertices[2].x, 1);
  EXPECT_FLOAT_EQ(p.vertices[2].y, 1);
  ASSERT_EQ(p.num_surf, 1);
  const ACSurface& s = p.surfaces[0];
  EXPECT_EQ(s.numvert, 4);
  EXPECT_EQ(s.vertref, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FLOAT_EQ(s.uvs[5], 1);
  // (b - a) x (c - a) of the first three references: +z.
  EXPECT_FLOAT_EQ(s.normal[2], 1);
  // Malformed words leave their fields alone; the object still loads.
  Tree bad = Load(World("", "name a b\ntexrep 2\ntexoff 1\nurl\ndata\n" + kSquare));
  ASSERT_TRUE(bad);
  const ACObject& q = *bad->kids[0];
  EXPECT_FALSE(q.name);
  EXPECT_FALSE(q.url);
  EXPECT_FALSE(q.data);
  EXPECT_FLOAT_EQ(q.texture_repeat_x, 1);
  EXPECT_EQ(q.num_vert, 4);
  // Group and light kinds; any other word is a poly.
  Tree kinds = Load("AC3Db\nOBJECT world\nkids 3\nOBJECT group\nkids 0\nOBJECT light\nkids 0\nOBJECT thing\nkids 0\n");
  ASSERT_TRUE(kinds);
  ASSERT_EQ(kinds->num_kids, 3);
  EXPECT_EQ(kinds->kids[0]->type, kACObjectGroup);
  EXPECT_EQ(kinds->kids[1]->type, kACObjectLight);
  EXPECT_EQ(kinds->kids[2]->type, kACObjectPoly);
}

TEST_F(Ac3dTest, SurfaceFlagsAreReadWithTheirBase) {
  struct Case {
    const char* flags;
    int want;
    int type;
  } cases[] = {
      {"0x21", 0x21, kACSurfaceClosedLine}, {"0x22", 0x22, kACSurfaceLineStrip}, {"0x10", 0x10, kACSurfacePolygon},
      {"20", 20, 4},                        {"0X30", 0x30, kACSurfacePolygon},   {"010", 8, 8},
  };
  for (const Case& c : cases) {
    Tree root = Load(World(kRedMaterial, kSquare + "numsurf 1\n" + Surface(c.flags, 0, kSquareRefs)));
    ASSERT_TRUE(root) << c.flags;
    const ACSurface& s = root->kids[0]->surfaces[0];
    EXPECT_EQ(s.flags, c.want) << c.flags;
    EXPECT_EQ(s.flags & 0xF, c.type) << c.flags;
  }
}

TEST_F(Ac3dTest, MaterialNumbersCountFromTheFilesFirstMaterial) {
  const std::string blue = "MATERIAL \"blue\" rgb 0 0 1  amb 0 0 0  emis 0 0 0  spec 0 0 0  shi 1  trans 0.5\n";
  Tree first = Load(World(kRedMaterial + blue, kSquare + "numsurf 1\n" + Surface("0x10", 1, kSquareRefs)));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->kids[0]->surfaces[0].mat, 1);
  Tree second = Load(World(blue, kSquare + "numsurf 1\n" + Surface("0x10", 0, kSquareRefs)));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->kids[0]->surfaces[0].mat, 2);
  ASSERT_EQ(ac_palette_count(), 3);
  EXPECT_EQ(ac_palette()[0].name, "red");
  EXPECT_EQ(ac_palette()[2].name, "blue");
  EXPECT_FLOAT_EQ(ac_palette()[2].rgb[2], 1);
  EXPECT_FLOAT_EQ(ac_palette()[2].transparency, 0.5f);
  EXPECT_FLOAT_EQ(ac_palette()[2].shininess, 1);
  // A MATERIAL line without all its values is not stored.
  Load(World("MATERIAL \"short\" rgb 1 1 1\n", ""));
  EXPECT_EQ(ac_palette_count(), 3);
}

TEST_F(Ac3dTest, MaterialsPastThePalettesSizeAreNotStored) {
  std::string materials;
  for (int i = 0; i < kACMaxMaterials + 5; ++i)
    materials += "MATERIAL \"m" + std::to_string(i) + "\" rgb 0 0 0 amb 0 0 0 emis 0 0 0 spec 0 0 0 shi 1 trans 0\n";
  Tree root = Load(World(materials, kSquare + "numsurf 1\n" + Surface("0x10", kACMaxMaterials + 2, kSquareRefs)));
  ASSERT_TRUE(root);
  EXPECT_EQ(ac_palette_count(), kACMaxMaterials);
  EXPECT_EQ(ac_palette()[kACMaxMaterials - 1].name, "m254");
}

TEST_F(Ac3dTest, MaterialNumbersNamingNoMaterialOfTheFileDrawWithTheFirst) {
  const std::string blue = "MATERIAL \"blue\" rgb 0 0 1  amb 0 0 0  emis 0 0 0  spec 0 0 0  shi 1  trans 0\n";
  // A first file, so that the second one's numbers are counted from 2.
  ASSERT_TRUE(Load(World(kRedMaterial + blue, "")));
  // The file's own number, or -1 where it names no material of the file.
  const struct {
    const char* number;
    int own;
  } cases[] = {{"0", 0},          {"1", 1},           {"2", -1},          {"-1", -1},
               {"2147483647", -1}, {"-2147483648", -1}, {"99999999999", -1}, {"2147483646", -1}};
  for (const auto& c : cases) {
    const int start = ac_palette_count();
    testing::internal::CaptureStdout();
    Tree root = Load(World(kRedMaterial + blue, kSquare + "numsurf 1\nSURF 0x10\nmat " + c.number + "\n" + kSquareRefs));
    const std::string said = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(root) << c.number;
    ASSERT_EQ(root->kids[0]->num_surf, 1) << c.number;
    EXPECT_EQ(root->kids[0]->surfaces[0].mat, c.own < 0 ? 0 : start + c.own) << c.number;
    EXPECT_EQ(said.find("is not in the palette, drawn with the first") != std::string::npos, c.own < 0) << said;
  }
}

TEST_F(Ac3dTest, ModelsAndTexturesThatAreNoFileAreRefusedWithTheirReason) {
  const pl3test::HangGuard guard;
  const std::string dir = pl3test::MakeTempDir("bad-textures");
  for (const pl3test::BadFile& bad : pl3test::MakeBadFiles("bad-models", std::uint64_t{300} << 20)) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(ac_load_ac(bad.path.c_str()), nullptr) << bad.what;
    const std::string said = testing::internal::GetCapturedStdout();
    const std::string reason = pl3::FileProblemText({bad.problem, std::uint64_t{300} << 20, std::uint64_t{256} << 20});
    EXPECT_EQ(said, "can't open " + bad.path + ": " + reason + "\n") << bad.what;
    // A model whose texture line names it: the object stays untextured, and
    // the texture's refusal names it.
    const std::string model = dir + "/textured.ac";
    pl3test::WriteFileBytes(model, World("", "texture \"" + bad.path + "\"\n" + kSquare + "numsurf 1\n" +
                                                  Surface("0x10", 0, kSquareRefs)));
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    Tree root(ac_load_ac(model.c_str()));
    testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(root) << bad.what;
    EXPECT_EQ(root->kids[0]->texture, -1) << bad.what;
    if (bad.problem == pl3::FileProblem::kFolder) continue;  // not taken for a texture: no such file
    EXPECT_NE(errors.find(bad.path + " cannot be read: it is"), std::string::npos) << bad.what << ": " << errors;
    EXPECT_NE(errors.find("error opening rgb file"), std::string::npos) << bad.what;
  }
}

TEST_F(Ac3dTest, BadCountsAndIndicesEndTheObjectOrDropTheSurface) {
  // A reference past the vertices drops that surface alone.
  Tree dropped = Load(World("", kSquare + "numsurf 2\n" + Surface("0x10", 0, "refs 3\n0 0 0\n1 0 0\n9 0 0\n") +
                                    Surface("0x10", 0, kSquareRefs)));
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->kids[0]->num_surf, 1);
  EXPECT_EQ(dropped->kids[0]->surfaces[0].numvert, 4);
  // Negative or huge counts end their object: the world keeps no kid.
  for (const std::string& poly : {std::string("numvert -3\n"), std::string("numvert 2000000000\n"),
                                  kSquare + "numsurf -1\n", kSquare + "numsurf 99999999\n",
                                  kSquare + "numsurf 1\nSURF 0x10\nrefs -2\n", kSquare + "numsurf 1\nrefs 1000000\n"}) {
    Tree root = Load(World("", poly));
    ASSERT_TRUE(root) << poly;
    EXPECT_EQ(root->num_kids, 0) << poly;
  }
  // Kids promised but not there: those read are kept.
  Tree partial = Load("AC3Db\nOBJECT world\nkids 3\nOBJECT poly\nkids 0\n");
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->num_kids, 1);
  Tree hugeKids = Load("AC3Db\nOBJECT world\nkids 2147483647\n");
  ASSERT_TRUE(hugeKids);
  EXPECT_EQ(hugeKids->num_kids, 0);
  // A surface cut short by the end of the file loses its object.
  Tree cut = Load(World("", kSquare + "numsurf 1\nSURF 0x10\nrefs 4\n0 0 0\n1 0 0\n"));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->num_kids, 0);
  // Nesting without end stops instead of exhausting the stack.
  std::string deep = "AC3Db\n";
  for (int i = 0; i < 5000; ++i) deep += "OBJECT group\nkids 1\n";
  Tree nested = Load(deep);
  ASSERT_TRUE(nested);
  int depth = 0;
  for (const ACObject* o = nested.get(); o->num_kids > 0; o = o->kids[0]) ++depth;
  EXPECT_LT(depth, 5000);
}

// Bytes that end before the object tree does were cut short: the report
// gives the last line and the objects read against those announced. A
// negative count with bytes left is another fault, and a whole file none.
TEST_F(Ac3dTest, AFileEndingBeforeItsTreeIsReportedAsCutShort) {
  struct Case {
    const char* what;
    std::string text;
    int line, read, announced;
    bool cut = line != 0;
  };
  const Case cases[] = {
      {"no bytes at all", "", 0, 0, 1, true},
      {"cut inside AC3D", "AC3", 1, 0, 1},
      {"the last kids line lost its count", "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nkids", 5, 2, 2},
      {"the last kids line lost its count, blanks after", "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nkids \n\n", 6,
       2, 2},
      {"a kids line without a count before more objects",
       "AC3Db\nOBJECT world\nkids 2\nOBJECT poly\nkids x\nOBJECT poly\nkids 0\n", 0, 3, 3},
      {"not an AC3D file", "AC3d\n", 0, 0, 0},
      {"whole", World("", kSquare + "numsurf 1\n" + Surface("0x10", 0, kSquareRefs)), 0, 2, 2},
      {"whole without a last line end", "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nkids 0", 0, 2, 2},
      {"fewer kids than announced", "AC3Db\nOBJECT world\nkids 3\nOBJECT poly\nkids 0\n", 5, 2, 4},
      {"cut in the vertices", "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\nnumvert 4\n0 0 0\n1 0", 7, 1, 2},
      {"cut in a surface", "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\n" + kSquare + "numsurf 1\nSURF 0x10\nrefs 4\n0 0 0\n",
       13, 1, 2},
      {"an object without its kids line", "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\n" + kSquare, 9, 2, 2},
      {"the header alone", "AC3Db\n", 1, 0, 1},
      {"cut right after an object's data, no line end", "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\ndata 4\nPole",
       6, 2, 2},
      {"cut right after multi-line data", "AC3Db\nOBJECT world\nkids 1\nOBJECT poly\ndata 5\nab\ncd", 7, 2, 2},
      {"a count more than the file holds", World("", kSquare + "numsurf 99999999\n"), 11, 1, 2},
      {"a negative count, with bytes left", World("", kSquare + "numsurf -1\n"), 0, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ACLoadReport report;
    Tree root(ac_load_ac_bytes(c.text.data(), c.text.size(), nullptr, &report));
    EXPECT_EQ(report.cutShort, c.cut);
    EXPECT_EQ(report.cutShortLine, c.line);
    EXPECT_EQ(report.objectsRead, c.read);
    EXPECT_EQ(report.objectsAnnounced, c.announced);
  }
}

TEST_F(Ac3dTest, TheCreaseDecidesWhichNeighboursSmoothANormal) {
  // Two triangles folded along the edge 0-1 at a right angle: one faces +z,
  // the other +y.
  const std::string poly = "numvert 4\n0 0 0\n1 0 0\n0 1 0\n0 0 -1\nnumsurf 2\n" +
                           Surface("0x10", 0, "refs 3\n0 0 0\n1 0 0\n2 0 0\n") +
                           Surface("0x10", 0, "refs 3\n0 0 0\n1 0 0\n3 0 0\n");
  const float h = std::sqrt(0.5f);
  struct Case {
    const char* crease;
    float want[3];
  } cases[] = {{"", {0, 0, 1}}, {"crease 80\n", {0, 0, 1}}, {"crease 100\n", {0, h, h}}};
  for (const Case& c : cases) {
    Tree root = Load(World("", std::string(c.crease) + poly));
    ASSERT_TRUE(root);
    const ACObject& o = *root->kids[0];
    ASSERT_EQ(o.num_surf, 2);
    EXPECT_FLOAT_EQ(o.surfaces[1].normal[1], 1) << "second surface faces +y";
    // Reference 0 of the first surface is vertex 0, on the fold.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(o.surfaces[0].normals[k], c.want[k], 1e-6f) << c.crease << k;
    // Reference 2 (vertex 2) is on the first surface only.
    EXPECT_NEAR(o.surfaces[0].normals[8], 1, 1e-6f) << c.crease;
  }
}

std::string Ac3dDir() {
  const std::string shared = pl3test::SharedTestDataDir();
  return shared.empty() ? std::string{} : shared + "/ac3d";
}

TEST_F(Ac3dTest, EverySharedModelLoadsAsItsFileSays) {
  const std::string dir = Ac3dDir();
  if (dir.empty()) GTEST_SKIP() << "../shared/testdata is absent: the shared AC3D models are not checked";
  // Materials, objects and surfaces as the files hold them.
  struct Case {
    const char* file;
    int materials;
    int objects;
    int surfaces;
  } cases[] = {
      {"hgldr_cs.ac", 18, 60, 1264}, {"parachute.ac", 4, 6, 89}, {"wool-thread.ac", 3, 4, 37},
      {"asi.ac", 4, 4, 123},         {"rpm.ac", 4, 5, 204},      {"sample_subdiv.ac", 1, 2, 36},
      {"closedLine.ac", 1, 2, 1},
  };
  for (const Case& c : cases) {
    const int before = ac_palette_count();
    Tree root(ac_load_ac((dir + "/" + c.file).c_str()));
    ASSERT_TRUE(root) << c.file;
    EXPECT_EQ(root->type, kACObjectWorld) << c.file;
    int objects = 0, surfaces = 0;
    Walk(root.get(), [&](const ACObject& o) {
      ++objects;
      surfaces += o.num_surf;
      for (const ACSurface& s : o.surfaces) EXPECT_EQ(s.normals.size(), s.vertref.size() * 3);
    });
    EXPECT_EQ(ac_palette_count() - before, c.materials) << c.file;
    EXPECT_EQ(objects, c.objects) << c.file;
    EXPECT_EQ(surfaces, c.surfaces) << c.file;
  }
  // The empty material name of closedLine.ac and its closed line.
  Tree closed(ac_load_ac((dir + "/closedLine.ac").c_str()));
  ASSERT_TRUE(closed);
  EXPECT_EQ(ac_palette()[ac_palette_count() - 1].name, "");
  EXPECT_EQ(closed->kids[0]->surfaces[0].flags, 0x21);
  EXPECT_EQ(closed->kids[0]->name, "rect");
}

// A real model cut at run time inside its 5th object (the 3rd of the
// group's 4 polys): 4 of its 6 objects are read, every whole shared model
// reports no cut, and the warning names the file, its last line and the count.
TEST_F(Ac3dTest, ARealModelCutShortSaysWhereItEndedAndWhatWasRead) {
  const std::string dir = Ac3dDir();
  if (dir.empty()) GTEST_SKIP() << "../shared/testdata is absent: the shared AC3D models are not checked";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    ACLoadReport whole;
    Tree root(ac_load_ac(entry.path().c_str(), &whole));
    EXPECT_EQ(whole.cutShortLine, 0) << entry.path();
    EXPECT_EQ(whole.objectsRead, whole.objectsAnnounced) << entry.path();
  }
  const std::string bytes = pl3test::ReadFileBytes(dir + "/parachute.ac");
  std::size_t at = 0;
  for (int i = 0; i < 5; ++i) at = bytes.find("OBJECT ", at + 1);
  ASSERT_NE(at, std::string::npos);
  const std::size_t cutAt = bytes.find("numsurf", at) + 20;  // into the 5th object's surfaces
  const std::string part = bytes.substr(0, cutAt);
  const std::string path = pl3test::MakeTempDir("ac3d_cut") + "/parachute.ac";
  pl3test::WriteFileBytes(path, part);
  ACLoadReport report;
  Tree root(ac_load_ac(path.c_str(), &report));
  ASSERT_TRUE(root);
  const int lines = static_cast<int>(std::count(part.begin(), part.end(), '\n')) + (part.back() == '\n' ? 0 : 1);
  EXPECT_EQ(report.cutShortLine, lines);
  EXPECT_EQ(report.objectsRead, 4);
  EXPECT_EQ(report.objectsAnnounced, 6);
  EXPECT_EQ(ac_cut_short_text(path.c_str(), report),
            "The 3D model \"" + path + "\" ends at line " + std::to_string(lines) +
                " before its last object: it looks cut short. 4 of 6 objects were read and are drawn.");
}

// Real models cut at a table of points: every byte of the small ones, about
// 300 points inside lines and the line end after each of the others. Every
// prefix that ends before the count of the file's last kids line is reported
// cut short; one that holds it is whole.
TEST_F(Ac3dTest, EveryPrefixOfARealModelThatEndsBeforeItsTreeIsReportedCutShort) {
  const std::string dir = Ac3dDir();
  if (dir.empty()) GTEST_SKIP() << "../shared/testdata is absent: the shared AC3D models are not checked";
  for (const char* name : {"closedLine.ac", "sample_subdiv.ac", "parachute.ac", "rpm.ac"}) {
    const std::string whole = pl3test::ReadFileBytes(dir + "/" + name);
    std::size_t treeEnd = whole.rfind("kids") + 4;
    while (whole[treeEnd] == ' ') ++treeEnd;
    while (std::isdigit(static_cast<unsigned char>(whole[treeEnd]))) ++treeEnd;
    std::vector<std::size_t> cuts;
    const std::size_t step = whole.size() < 4000 ? 1 : whole.size() / 300;
    for (std::size_t i = 0; i < whole.size(); i += step) {
      cuts.push_back(i);
      if (step > 1) cuts.push_back(whole.find('\n', i) + 1);
    }
    for (std::size_t at : {treeEnd - 1, treeEnd, whole.size()}) cuts.push_back(at);
    for (std::size_t at : cuts) {
      SCOPED_TRACE(std::string(name) + " cut at byte " + std::to_string(at));
      ACLoadReport report;
      Tree root(ac_load_ac_bytes(whole.data(), at, nullptr, &report));
      EXPECT_EQ(report.cutShort, at < treeEnd);
      if (at < treeEnd && at > 0) {
        const std::string part = whole.substr(0, at);
        EXPECT_EQ(report.cutShortLine,
                  static_cast<int>(std::count(part.begin(), part.end(), '\n')) + (part.back() == '\n' ? 0 : 1));
      }
      if (testing::Test::HasFailure()) return;  // one cut's trace is enough
    }
  }
}

TEST_F(Ac3dTest, TexturesAreFoundAsNamedOrBesideTheModel) {
  const std::string shared = pl3test::SharedTestDataDir();
  if (shared.empty()) GTEST_SKIP() << "../shared/testdata is absent: the textured models are not checked";
  // The models name their textures "//asi.rgb" and "rpm.rgb": beside the model.
  const std::string dir = pl3test::MakeTempDir("textured");
  for (const char* f : {"ac3d/asi.ac", "sgi/asi.rgb", "ac3d/rpm.ac", "sgi/rpm.rgb"})
    pl3test::WriteFileBytes(dir + "/" + std::filesystem::path(f).filename().string(),
                            pl3test::ReadFileBytes(shared + "/" + f));
  for (const char* model : {"asi.ac", "rpm.ac"}) {
    Tree root(ac_load_ac((dir + "/" + model).c_str()));
    ASSERT_TRUE(root) << model;
    std::vector<int> textures;
    ac_tree_textures(root.get(), &textures);
    ASSERT_EQ(textures.size(), 1u) << model;
    const TextureEntry* e = TextureTableEntry(textures[0]);
    ASSERT_NE(e, nullptr) << model;
    EXPECT_NE(e->textureObject, 0u) << model;
    EXPECT_TRUE(glIsTexture(e->textureObject)) << model;
    ac_release_texture(textures[0]);
    EXPECT_EQ(TextureTableEntry(textures[0]), nullptr);
  }
  // The same model read where its texture is not: drawn untextured.
  Tree bare(ac_load_ac((shared + "/ac3d/asi.ac").c_str()));
  ASSERT_TRUE(bare);
  std::vector<int> none;
  ac_tree_textures(bare.get(), &none);
  EXPECT_TRUE(none.empty());
}

// Reads the colour at a window pixel of the context's buffer (GL rows count
// from the bottom).
std::uint32_t PixelAt(int x, int y) {
  unsigned char rgba[4] = {};
  glReadPixels(x, 63 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return (std::uint32_t{rgba[0]} << 16) | (std::uint32_t{rgba[1]} << 8) | rgba[2];
}

TEST_F(Ac3dTest, ATreeDrawsItsSurfacesInTheirMaterialsColours) {
  const std::string green = "MATERIAL \"g\" rgb 0 1 0  amb 0 0 0  emis 0 0 0  spec 0 0 0  shi 1  trans 0\n";
  // A red square (lit polygon) at the left, shifted by loc; a green closed
  // line around the right half; vertices scaled by 0.5.
  const std::string text = "AC3Db\n" + kRedMaterial + green +
                           "OBJECT world\nkids 2\nOBJECT poly\nloc -0.9 -0.5 0\n" + kSquare + "numsurf 1\n" +
                           Surface("0x10", 0, kSquareRefs) + "kids 0\nOBJECT poly\nloc 0.2 -0.4 0\n" +
                           "numvert 4\n0 0 0\n1.2 0 0\n1.2 1.6 0\n0 1.6 0\nnumsurf 1\n" +
                           Surface("0x21", 1, kSquareRefs) + "kids 0\n";
  Tree root = Load(text);
  ASSERT_TRUE(root);
  glViewport(0, 0, 64, 64);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Lit polygons take their colour through the colour material.
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHT0);
  ac_draw_object(root.get(), 0.5f);
  glFinish();
  // Left square: x in -0.9..-0.4, y in -0.5..0 -> pixels 3..19, 32..48.
  const std::uint32_t square = PixelAt(11, 40);
  EXPECT_GT(square >> 16, 0x80u);
  EXPECT_EQ(square & 0xFFFFu, 0u);
  // Outside the (0.5-scaled) square: background.
  EXPECT_EQ(PixelAt(11, 20), 0u);
  // The green outline: x 0.2..0.8, y -0.4..0.4; its inside is empty.
  EXPECT_EQ(PixelAt(48, 32), 0u);
  bool outline = false;
  for (int x = 36; x <= 40; ++x) outline = outline || PixelAt(x, 32) == 0x00FF00u;
  EXPECT_TRUE(outline);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(Ac3dTest, ATexturedSquareShowsItsTextureShiftedByTheOffset) {
  // A 2 x 1 texture, red then blue, beside a model that names it; the square
  // fills the viewport.
  const std::string dir = pl3test::MakeTempDir("texture-draw");
  std::string sgi(512, '\0');
  const unsigned char header[12] = {0x01, 0xDA, 0x00, 0x01, 0x00, 0x03, 0x00, 0x02, 0x00, 0x01, 0x00, 0x03};
  std::memcpy(sgi.data(), header, sizeof header);
  sgi += std::string("\xFF\x00", 2) + std::string("\x00\x00", 2) + std::string("\x00\xFF", 2);
  pl3test::WriteFileBytes(dir + "/tex.rgb", sgi);
  const std::string white = "MATERIAL \"w\" rgb 1 1 1  amb 1 1 1  emis 0 0 0  spec 0 0 0  shi 1  trans 0\n";
  for (const char* offset : {"0", "0.5"}) {
    const std::string model = "AC3Db\n" + white + "OBJECT poly\ntexture \"tex.rgb\"\ntexoff " + offset +
                              " 0\nloc -1 -1 0\n" + kSquare + "numsurf 1\n" + Surface("0x10", 0, kSquareRefs) +
                              "kids 0\n";
    pl3test::WriteFileBytes(dir + "/model.ac", model);
    Tree root(ac_load_ac((dir + "/model.ac").c_str()));
    ASSERT_TRUE(root);
    ASSERT_GE(root->texture, 0);
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    ac_draw_object(root.get(), 2.0f);
    glFinish();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // Without an offset the left half is red, the right blue; half a
    // texture's width of offset swaps them.
    const bool shifted = std::strcmp(offset, "0.5") == 0;
    EXPECT_EQ(PixelAt(10, 32), shifted ? 0x0000FFu : 0xFF0000u) << offset;
    EXPECT_EQ(PixelAt(54, 32), shifted ? 0xFF0000u : 0x0000FFu) << offset;
    ac_release_texture(root->texture);
  }
}

}  // namespace
