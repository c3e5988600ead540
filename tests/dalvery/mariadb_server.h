// A private MariaDB server for the datasheet library's tests and benchmark:
// a fresh data folder, a socket of its own, no network and no grant tables,
// stopped by its process id and removed with its folder at the end.
#pragma once
#include <mysql.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace pl3test {

class MariaDbServer {
 public:
  static constexpr const char* kDatabase = "sheets";

  MariaDbServer() = default;
  ~MariaDbServer() { Stop(); }
  MariaDbServer(const MariaDbServer&) = delete;
  MariaDbServer& operator=(const MariaDbServer&) = delete;

  // Installs and starts the server, waits (30 s at most) until its socket
  // answers, creates the database and its `datasheets` table. Points
  // MYSQL_UNIX_PORT at the socket first, so that "localhost" without a
  // socket reaches this server (call it before any other client call). False with
  // the reason in Why() when the server programs are missing or it fails.
  bool Start();
  void Stop();
  const std::string& Why() const { return why_; }
  const std::string& Socket() const { return socket_; }
  // Every statement the server was sent, one a line, in its general log.
  std::string GeneralLog() const;

  // A connection of the tests' own to `database` (none: no database), in
  // the library's character set; null on failure.
  MYSQL* Connect(const char* database = kDatabase) const;
  // Sends one statement on the tests' connection; false with the server's
  // message in Why() on failure.
  bool Run(const std::string& statement);
  // The rows of `datasheets` for one attribute, in the order stored.
  std::vector<std::string> FileNamesOf(const std::string& attribute);
  // Every row (attribute, file name), ordered by attribute then file name.
  std::vector<std::pair<std::string, std::string>> AllRows();
  // The server's count of open connections.
  long ThreadsConnected();
  // A text escaped for a double-quoted literal on the tests' connection.
  std::string Escaped(const std::string& text);

 private:
  bool RunProgram(const std::vector<std::string>& argv, const std::string& log);
  std::vector<std::vector<std::string>> Query(const std::string& statement);

  std::string folder_, socket_, why_;
  pid_t pid_ = -1;
  MYSQL* db_ = nullptr;
};

}  // namespace pl3test
