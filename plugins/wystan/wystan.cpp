// The Wystan netlist import plug-in: reads a Wystan netlist ("*.NET") and the
// designator map beside it (".DMP"), and hands every component and net to
// the host through the callbacks of its import record.
//
// A Wystan netlist: the components first, each "[designator,name,value]"
// (the value may be left out; the fields may be spread over lines, each
// ended by "," or "]"); then the nets, each "(" on a line, a line with the
// net's name and a comma, one "designator,pin" line per node and ")" on a
// line of its own; then optional "%%TRACKS".."%%ENDTRACKS" and
// "%%VIAS".."%%ENDVIAS" sections, whose lines are ignored; ";" starts a
// comment anywhere. The map's lines are "designator","library\symbol".
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/netlist_reader.h"
#include "plugins/plugin_interface.h"
#include "plugins/plugin_paths.h"

namespace {

// ---- The designator map ----------------------------------------------------------------------

struct DesignatorMapping {
  std::string designator;
  std::string symbol;  // library name, backslash, symbol name
};

struct DesignatorMap {
  std::vector<DesignatorMapping> pairs;
  std::uint32_t error = 0;  // 1 when a line of the map was reported as faulty
};

void AddDesignatorMapping(DesignatorMap* map, const std::string& designator, const std::string& symbol) {
  map->pairs.push_back({designator, symbol});
}

// The first pair's symbol for the designator (exact case), or null.
const std::string* FindDesignatorMapping(const DesignatorMap* map, const std::string& designator) {
  if (!map) return nullptr;
  for (const DesignatorMapping& pair : map->pairs)
    if (pair.designator == designator) return &pair.symbol;
  return nullptr;
}

enum MapToken : std::uint32_t { kMapQuote = 1, kMapComma = 2 };

const TokenRule kMapTokens[] = {
    {",", kMapComma, 0, 3}, {"\"", kMapQuote, 0, 1}, {"\"", kMapQuote, 0, 2},
    {"\"", kMapQuote, 0, 4}, {"\"", kMapQuote, 0, 5},
};
static_assert(std::size(kMapTokens) <= kMostRules);

// Reads the map file; null when it cannot be opened. A faulty line is
// reported and reading goes on.
std::unique_ptr<DesignatorMap> ParseDesignatorMap(ImportExtensionRecord* record, const char* path, void* user) {
  LineReaderHolder reader(OpenLineReader(path));
  if (!reader) return nullptr;
  auto map = std::make_unique<DesignatorMap>();
  FieldListHolder fields(NewFieldList());
  while (ReadNextLine(reader.get())) {
    TokenCursorHolder cursor(NewTokenCursor(reader->line));
    std::uint32_t state = 1;
    while (NextToken(cursor.get(), state, kMapTokens, std::size(kMapTokens))) {
      if (cursor->id == kEndOfLineToken) {
        ReportParseError(record, "unidentified line", fields.get(), cursor.get(), &state, 1, reader.get(), user);
        map->error = 1;
        continue;
      }
      switch (state) {
        case 1: state = 2; break;
        case 2:
          AppendField(fields.get(), cursor->token);
          state = 3;
          break;
        case 3: state = 4; break;
        case 4: state = 5; break;
        case 5:
          AppendField(fields.get(), cursor->token);
          AddDesignatorMapping(map.get(), fields->fields[0], fields->fields[1]);
          ClearFields(fields.get());
          SkipRestOfLine(cursor.get());
          break;
        default: break;
      }
    }
    ClearFields(fields.get());
  }
  return map;
}

// ---- The netlist -----------------------------------------------------------------------------

enum NetToken : std::uint32_t {
  kOpenComponent = 1,
  kCloseComponent = 4,
  kComma = 5,
  kComment = 6,
  kOpenNet = 7,
  kCloseNet = 8,
  kTracks = 14,
  kEndTracks = 15,
  kVias = 16,
  kEndVias = 17,
};

// Order matters: the first matching row wins.
const TokenRule kNetTokens[] = {
    {"[", kOpenComponent, 1, 0},  {"]", kCloseComponent, 0, 5},    {"]", kCloseComponent, 0, 4},
    {",", kComma, 0, 0},          {";", kComment, 0, 0},           {"(", kOpenNet, 1, 2},
    {"(", kOpenNet, 1, 7},        {")", kCloseNet, 1, 12},         {"%%TRACKS", kTracks, 0, 7},
    {"%%ENDTRACKS", kEndTracks, 0, 13}, {"%%VIAS", kVias, 0, 7},   {"%%ENDVIAS", kEndVias, 0, 14},
};
static_assert(std::size(kNetTokens) <= kMostRules);

// The parser's states.
enum : std::uint32_t {
  kBeforeComponents = 1,
  kAfterComponent = 2,
  kDesignatorField = 3,
  kNameField = 4,
  kValueField = 5,
  kAfterNet = 7,
  kNetName = 8,
  kNodeDesignator = 9,
  kNodePin = 10,
  kAfterNode = 12,
  kInTracks = 13,
  kInVias = 14,
};

// Sends the component of the collected fields (designator, name, value) with
// the map's symbol for it, then clears the fields; returns the answer.
std::uint32_t SendImportedComponent(const DesignatorMap* map, ImportExtensionRecord* record, FieldList* fields,
                                    void* user) {
  const std::vector<std::string>& f = fields->fields;
  const std::string& designator = f.size() > 0 ? f[0] : kNoText;
  const std::string& name = f.size() > 1 ? f[1] : kNoText;
  const std::string& value = f.size() > 2 ? f[2] : kNoText;
  const std::string* mapped = FindDesignatorMapping(map, designator);
  const std::string symbol = mapped ? *mapped : std::string();
  const ImportedComponent component{designator.c_str(), name.c_str(), value.c_str(),
                                    mapped ? symbol.c_str() : nullptr};
  const std::uint32_t answer = record->AddComponent(&component, user);
  ClearFields(fields);
  return answer;
}

// Applies one token in the current state (the grammar's table).
void ApplyToken(GrammarRun& p) {
  const auto* map = static_cast<const DesignatorMap*>(p.grammarData);
  const std::uint32_t id = p.cursor->id;
  const std::string& text = p.cursor->token;
  const std::uint32_t s = p.state;
  if (id == kComment) {
    SkipRestOfLine(p.cursor);
  } else if (id == kOpenComponent && (s == kBeforeComponents || s == kAfterComponent)) {
    p.state = kDesignatorField;
  } else if (id == kComma && s == kDesignatorField) {
    AppendField(p.fields, text);
    p.state = kNameField;
  } else if (id == kComma && s == kNameField) {
    AppendField(p.fields, text);
    p.state = kValueField;
  } else if (id == kCloseComponent && s == kNameField) {
    AppendField(p.fields, text);
    AppendField(p.fields, "");
    p.state = kAfterComponent;
    TakeComponentAnswer(p, SendImportedComponent(map, p.record, p.fields, p.user));
  } else if (id == kCloseComponent && s == kValueField) {
    AppendField(p.fields, text);
    p.state = kAfterComponent;
    TakeComponentAnswer(p, SendImportedComponent(map, p.record, p.fields, p.user));
  } else if (id == kOpenNet && (s == kAfterComponent || s == kAfterNet)) {
    SkipRestOfLine(p.cursor);
    p.returnState = kAfterNet;
    p.state = kNetName;
  } else if (id == kComma && s == kNetName) {
    AppendField(p.fields, text);
    SkipRestOfLine(p.cursor);
    p.state = kNodeDesignator;
  } else if (id == kComma && (s == kNodeDesignator || s == kAfterNode)) {
    AppendField(p.fields, text);
    p.state = kNodePin;
  } else if (id == kEndOfLineToken && s == kNodePin) {
    AppendField(p.fields, text);
    SkipRestOfLine(p.cursor);
    p.state = kAfterNode;
  } else if (id == kCloseNet && s == kAfterNode) {
    p.state = kAfterNet;
    TakeNetAnswer(p, SendImportedNet(p.record, p.fields, p.user));
  } else if (id == kTracks && s == kAfterNet) {
    p.state = kInTracks;
  } else if (id == kVias && s == kAfterNet) {
    p.state = kInVias;
  } else if ((id == kEndTracks && s == kInTracks) || (id == kEndVias && s == kInVias)) {
    p.state = p.returnState;
  } else if (id == kEndOfLineToken && (s == kInTracks || s == kInVias)) {
    // A line of a tracks or vias section: ignored.
  } else if (id == kOpenComponent) {
    FailParse(p, "unexpected component definition.");
  } else if (id == kComma) {
    FailParse(p, "unexpected field.");
  } else {
    FailParse(p, "unidentified line.");
  }
}

// Reads the netlist at `path` (and its designator map) into the record's
// callbacks; returns the import's result code.
std::uint32_t ParseNetlistFile(ImportExtensionRecord* record, const char* path, void* user) {
  LineReaderHolder reader(OpenLineReader(path));
  if (!reader) {
    ReportPluginText(record, kPluginMessageError, "unable to open netlist file.\n", user);
    return kImportFatal;
  }
  GrammarRun run;
  run.record = record;
  run.user = user;
  run.reader = reader.get();
  run.state = run.returnState = kBeforeComponents;
  const std::string mapPath = StripExtension(path) + ".DMP";
  const std::unique_ptr<DesignatorMap> map = ParseDesignatorMap(record, mapPath.c_str(), user);
  if (!map) {
    ReportPluginText(record, kPluginMessageWarning, "unable to open designator map file.\n", user);
    run.result = kImportSupportFileMissing;
  } else {
    run.result = map->error;
  }
  run.grammarData = map.get();
  FieldListHolder fields(NewFieldList());
  run.fields = fields.get();
  RunGrammar(run, kNetTokens, std::size(kNetTokens), &ApplyToken);
  const std::uint32_t s = run.state;
  if (s == kDesignatorField || s == kNameField || s == kValueField) FailCutShort(run, "inside a component definition");
  if (s == kNetName || s == kNodeDesignator || s == kNodePin || s == kAfterNode)
    FailCutShort(run, "inside a net definition");
  return run.result;
}

std::uint32_t ImportNetlist(ImportExtensionRecord* record, const char* path, void* user) {
  return GuardedImport(record, path, user, &ParseNetlistFile);
}

const ImportExtensionRecord kRecord{1,
                                    101,
                                    "Wystan",
                                    "Wystan Net Import Extension",
                                    "Wystan Net List (*.NET)\0*.NET\0",
                                    "Wystan net import, Pelmora 3 (c) 2026",
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    &ImportNetlist};

const void* GetPluginInfo() { return &kRecord; }

const PluginHeader kHeader{1, kPluginNetlistImport, &GetPluginInfo};

}  // namespace

extern "C" __attribute__((visibility("default"))) const PluginHeader* pluginGetHeader() { return &kHeader; }
