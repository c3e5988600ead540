// A PCB window over a fresh design for the import's tests: its size table,
// a coordinate origin, a console pane whose lines the test reads, the
// message boxes recorded instead of shown, and files written for the test
// and removed after it.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/consoles.h"
#include "edit/window_data.h"
#include "objects/payload_access.h"
#include "objects/size_table.h"
#include "objects/type_codes.h"
#include "platform/dialog_hooks.h"
#include "platform/responder.h"
#include "store/tower.h"
#include "tests/draw/display_fixture.h"
#include "tests/legacy/pl2_writer.h"

namespace pl2test {

// "caption: text" of every message box, in order.
inline std::vector<std::string>& MessageBoxes() {
  static std::vector<std::string> boxes;
  return boxes;
}
inline int RecordMessageBox(HWND, const char* text, const char* caption, UINT) {
  MessageBoxes().push_back(std::string(caption) + ": " + text);
  return IDOK;
}

class Pl2DesignTest : public displaytest::DisplayTest {
 protected:
  void SetUpAt(pl3::Point origin) {
    DisplayTest::SetUp();
    window->sizeTable = NewSizeTable().release();
    window->CoordinateOrigin = origin;
    pane.lines = InsertEmptyEntity(design, Type_ConsoleLines);
    pane.visible[2] = 1;
    window->Console = &pane;
    MessageBoxes().clear();
    pl3::SetMessageBoxBackend(&RecordMessageBox);
  }
  void TearDown() override {
    pl3::SetMessageBoxBackend(nullptr);
    pl3::ClearDialogHooks();
    for (const std::string& path : files) std::remove(path.c_str());
    window->Console = nullptr;
    ReleaseTower(&pane.lines);
    window->sizeTable = FreeSizeTable(window->sizeTable);
    DisplayTest::TearDown();
  }
  std::string WriteFile(const std::string& name, const Bytes& bytes) {
    const std::string path = testing::TempDir() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    files.push_back(path);
    return path;
  }
  // The console's lines, oldest first.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    Tower* lines = GetChildTower(pane.lines, Type_ConsoleLine);
    while (lines && FindNextEntity(lines)) {
      LastLevel(lines).flags |= kLevelPositioned;
      const auto* text = reinterpret_cast<const char*>(ChildPayloadOfAtLeast(lines, Type_ConsoleLineText, 1));
      out.insert(out.begin(), text ? text : "");
    }
    ReleaseTower(&lines);
    return out;
  }

  ConsolePane pane{};
  std::vector<std::string> files;
};

}  // namespace pl2test
