// The look-up behind Dalvery and ModifyDatasheet: one connection per call,
// one SELECT, and the delete or add the user asks for.
#include <mysql.h>

#include <cstring>

#include "dalvery/datasheet_library.h"
#include "dalvery/datasheet_statements.h"
#include "platform/responder.h"
#include "platform/shell_execute.h"
#include "platform/user.h"

namespace {

// The connection of one call, closed on every path once made.
class Connection {
 public:
  explicit Connection(const DatasheetSettings& settings) : db_(mysql_init(nullptr)) {
    if (!db_) return;
    // The program's narrow texts are Windows-1252, which the server calls latin1.
    mysql_options(db_, MYSQL_SET_CHARSET_NAME, "latin1");
    if (!mysql_real_connect(db_, Text(settings.server), Text(settings.user), Text(settings.password),
                            Text(settings.database), 0, nullptr, 0)) {
      mysql_close(db_);
      db_ = nullptr;
    }
  }
  ~Connection() {
    if (db_) mysql_close(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool open() const { return db_ != nullptr; }
  // Escaping by the rules of this connection's character set.
  EscapeText escaper() const {
    return [db = db_](char* to, const char* from, unsigned long length) {
      return mysql_real_escape_string(db, to, from, length);
    };
  }
  bool run(const std::optional<std::string>& statement) const {
    return statement && mysql_query(db_, statement->c_str()) == 0;
  }
  // The first row's file name of the SELECT just sent: nothing when the
  // statement gives no result set, "found" false when it has no row. The
  // result is released before returning, whatever rows remain, so the
  // connection takes the next statement.
  struct FirstRow {
    bool found = false;
    std::string fileName;
  };
  std::optional<FirstRow> firstRow() const {
    MYSQL_RES* result = mysql_use_result(db_);
    if (!result) return std::nullopt;
    FirstRow first;
    if (MYSQL_ROW row = mysql_fetch_row(result)) {
      first.found = true;
      const unsigned long* lengths = mysql_fetch_lengths(result);
      if (row[0]) first.fileName.assign(row[0], lengths ? lengths[0] : std::strlen(row[0]));
    }
    mysql_free_result(result);
    return first;
  }

 private:
  static const char* Text(const std::optional<std::string>& value) { return value ? value->c_str() : nullptr; }
  MYSQL* db_;
};

void OpenDatasheet(const std::string& path) {
  ShellExecute(GetDesktopWindow(), "open", path.c_str(), nullptr, nullptr, SW_SHOW);
}

void ShowFailure(const char* text) { MessageBox(nullptr, text, kDatasheetCaption, MB_OK); }

}  // namespace

int LookUpDatasheet(const char* folder, const char* attribute, int open) {
  if (!folder || !attribute) return 0;
  DatasheetSettings settings = ReadDatasheetSettings();
  while (!settings.server) {
    if (!EditConnectionSettings()) return 0;
    settings = ReadDatasheetSettings();
  }
  const Connection db(settings);
  if (!db.open()) return 0;
  const EscapeText escape = db.escaper();
  if (!db.run(SelectDatasheetStatement(escape, attribute))) return 0;
  const std::optional<Connection::FirstRow> row = db.firstRow();
  if (!row) return 0;

  if (row->found) {
    if (open) {
      OpenDatasheet(DatasheetPathToOpen(folder, row->fileName));
    } else if (MessageBox(nullptr, "Are you sure you want to delete this entry from the database?",
                          kDatasheetCaption, MB_YESNO | MB_ICONQUESTION) == IDYES &&
               !db.run(DeleteDatasheetStatement(escape, attribute))) {
      ShowFailure("Unable to remove the datasheet from the database");
    }
    return 1;
  }

  const std::optional<DatasheetChoice> choice = AskToAddDatasheet(folder, attribute);
  if (!choice) return 0;
  if (!db.run(InsertDatasheetStatement(escape, attribute, choice->storedName)))
    ShowFailure("Unable to add datasheet to the database");
  if (open) OpenDatasheet(choice->pathToOpen);
  return 1;
}
