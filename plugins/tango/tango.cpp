// The Tango netlist import plug-in: reads a Tango netlist ("*.NET") and hands
// every component and net to the host through the callbacks of its import
// record. It reads no designator map.
//
// A Tango netlist: any header lines; then the components, each "[" on a
// line, the designator, the name and the value on lines of their own, up to
// three further lines that are ignored, and "]"; then the nets, each "(" on a
// line, the net's name on a line, one line per node and ")" on a line of its
// own. A node is written "designator,pin", or "designator-pin" as the
// netlisters in use write it (a line without a comma splits at its first
// "-"). ";" starts a comment; Ctrl-Z is ignored.
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/netlist_reader.h"
#include "plugins/plugin_interface.h"

namespace {

enum TangoToken : std::uint32_t {
  kOpenComponent = 1,
  kCloseComponent = 4,
  kComma = 5,
  kComment = 6,
  kOpenNet = 7,
  kCloseNet = 8,
  kEndOfFileMark = 18,
};

// Order matters: the first matching row wins.
const TokenRule kTangoTokens[] = {
    {"[", kOpenComponent, 1, 0}, {"]", kCloseComponent, 0, 0}, {",", kComma, 0, 9},  {",", kComma, 0, 12},
    {";", kComment, 0, 0},       {"(", kOpenNet, 1, 2},        {"(", kOpenNet, 1, 7}, {")", kCloseNet, 1, 12},
    {"\x1A", kEndOfFileMark, 0, 0},
};
static_assert(std::size(kTangoTokens) <= kMostRules);

// The parser's states.
enum : std::uint32_t {
  kBeforeComponents = 1,
  kAfterComponent = 2,
  kDesignatorLine = 3,
  kNameLine = 4,
  kValueLine = 5,
  kAfterExtraLines = 6,
  kAfterNet = 7,
  kNetName = 8,
  kNodeDesignator = 9,
  kNodePin = 10,
  kAfterNode = 12,
  kFirstExtraLine = 15,
  kSecondExtraLine = 16,
  kThirdExtraLine = 17,
};

// Sends the component of the collected fields (designator, then name and
// value, empty when missing), then clears the fields; returns the answer.
std::uint32_t SendTangoComponent(ImportExtensionRecord* record, FieldList* fields, void* user) {
  const std::vector<std::string>& f = fields->fields;
  const std::string& designator = f.size() > 0 ? f[0] : kNoText;
  const std::string& name = f.size() > 1 ? f[1] : kNoText;
  const std::string& value = f.size() > 2 ? f[2] : kNoText;
  const ImportedComponent component{designator.c_str(), name.c_str(), value.c_str(), nullptr};
  const std::uint32_t answer = record->AddComponent(&component, user);
  ClearFields(fields);
  return answer;
}

std::uint32_t SendTangoNet(ImportExtensionRecord* record, FieldList* fields, void* user) {
  return SendImportedNet(record, fields, user);
}

// A node written "designator-pin": split at the first "-" when both sides
// have text.
bool SplitDashedNode(const std::string& text, FieldList* fields) {
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 >= text.size()) return false;
  AppendField(fields, text.substr(0, dash));
  AppendField(fields, text.substr(dash + 1));
  return true;
}

bool InComponent(std::uint32_t s) {
  return s == kNameLine || s == kValueLine || s == kAfterExtraLines || s == kFirstExtraLine ||
         s == kSecondExtraLine || s == kThirdExtraLine;
}

bool InNet(std::uint32_t s) { return s == kNetName || s == kNodeDesignator || s == kNodePin || s == kAfterNode; }

// A line of a component block: its field or an ignored extra line, by state.
bool TakeComponentLine(GrammarRun& p) {
  switch (p.state) {
    case kDesignatorLine: AppendField(p.fields, p.cursor->token); p.state = kNameLine; return true;
    case kNameLine: AppendField(p.fields, p.cursor->token); p.state = kValueLine; return true;
    case kValueLine: AppendField(p.fields, p.cursor->token); p.state = kFirstExtraLine; return true;
    case kFirstExtraLine: p.state = kSecondExtraLine; return true;
    case kSecondExtraLine: p.state = kThirdExtraLine; return true;
    case kThirdExtraLine: p.state = kAfterExtraLines; return true;
    default: return false;
  }
}

// An end-of-line token: the rest of the line, in the current state.
void ApplyEndOfLine(GrammarRun& p) {
  const std::uint32_t s = p.state;
  if (s == kBeforeComponents) return;  // text before the first component
  if (TakeComponentLine(p)) return;
  if (s == kNetName) {
    AppendField(p.fields, p.cursor->token);
    SkipRestOfLine(p.cursor);
    p.state = kNodeDesignator;
  } else if (s == kNodePin) {
    AppendField(p.fields, p.cursor->token);
    SkipRestOfLine(p.cursor);
    p.state = kAfterNode;
  } else if ((s == kNodeDesignator || s == kAfterNode) && SplitDashedNode(p.cursor->token, p.fields)) {
    p.state = kAfterNode;
  } else if ((s == kNodeDesignator || s == kAfterNode) && OnOpenLastLine(p.reader)) {
    // A node the data ends inside, before its pin: the net is left open,
    // and the run's end reports the file as cut short inside it.
  } else {
    FailParse(p, "unidentified line.");
  }
}

// Applies one token in the current state (the grammar's table).
void ApplyToken(GrammarRun& p) {
  const std::uint32_t id = p.cursor->id;
  const std::uint32_t s = p.state;
  if (id == kComment) {
    SkipRestOfLine(p.cursor);
  } else if (id == kEndOfFileMark) {
    // Ignored, with the text before it on its line.
  } else if (id == kEndOfLineToken) {
    ApplyEndOfLine(p);
  } else if (id == kOpenComponent && (s == kBeforeComponents || s == kAfterComponent)) {
    SkipRestOfLine(p.cursor);
    p.state = kDesignatorLine;
  } else if (id == kCloseComponent && InComponent(s)) {
    TakeComponentAnswer(p, SendTangoComponent(p.record, p.fields, p.user));
    SkipRestOfLine(p.cursor);
    p.state = kAfterComponent;
  } else if (id == kOpenNet && (s == kAfterComponent || s == kAfterNet)) {
    SkipRestOfLine(p.cursor);
    p.state = kNetName;
  } else if (id == kOpenComponent && s == kNetName) {
    // A net name with "[" in it: the whole line as read.
    AppendField(p.fields, p.cursor->line);
    SkipRestOfLine(p.cursor);
    p.state = kNodeDesignator;
  } else if (id == kComma && (s == kNodeDesignator || s == kAfterNode)) {
    AppendField(p.fields, p.cursor->token);
    p.state = kNodePin;
  } else if (id == kCloseNet && s == kAfterNode) {
    TakeNetAnswer(p, SendTangoNet(p.record, p.fields, p.user));
    p.state = kAfterNet;
  } else if (id == kOpenComponent) {
    FailParse(p, "unexpected component definition.");
  } else if (id == kCloseComponent) {
    FailParse(p, "unexpected end of component definition.");
  } else {
    FailParse(p, "unidentified line.");
  }
}

// Reads the netlist at `path` into the record's callbacks; returns the
// import's result code.
std::uint32_t ParseTangoNetlist(ImportExtensionRecord* record, const char* path, void* user) {
  LineReaderHolder reader(OpenLineReader(path));
  if (!reader) {
    ReportPluginText(record, kPluginMessageError, "fatal error: unable to open netlist file.\n", user);
    return kImportFatal;
  }
  FieldListHolder fields(NewFieldList());
  GrammarRun run;
  run.record = record;
  run.user = user;
  run.reader = reader.get();
  run.fields = fields.get();
  run.state = run.returnState = kBeforeComponents;
  RunGrammar(run, kTangoTokens, std::size(kTangoTokens), &ApplyToken);
  // Header lines alone, or nothing at all, hold no netlist: a file cut there
  // must not take the board's netlist away.
  if (run.state == kBeforeComponents) FailCutShort(run, "before its first component");
  if (run.state == kDesignatorLine || InComponent(run.state)) FailCutShort(run, "inside a component definition");
  if (InNet(run.state)) FailCutShort(run, "inside a net definition");
  return run.result;
}

std::uint32_t ImportNetlist(ImportExtensionRecord* record, const char* path, void* user) {
  return GuardedImport(record, path, user, &ParseTangoNetlist);
}

const ImportExtensionRecord kRecord{1,
                                    106,
                                    "Tango",
                                    "Tango Net Import Extension",
                                    "Tango Net List (*.NET)\0*.NET\0",
                                    "Tango net import, Pelmora 3 (c) 2026",
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    &ImportNetlist};

const void* GetPluginInfo() { return &kRecord; }

const PluginHeader kHeader{1, kPluginNetlistImport, &GetPluginInfo};

}  // namespace

extern "C" __attribute__((visibility("default"))) const PluginHeader* pluginGetHeader() { return &kHeader; }
