/*
 * Runs a throwaway MariaDB server as a child process and talks to it over a Unix socket. Start
 * installs a data folder, spawns the server, polls until a connection succeeds, and keeps that
 * connection in `db_` for the statements that follow. Queries go through Run, which leaves the
 * reason for a failure in `why_`. Stop closes the connection, ends the process and only then
 * removes the folder, so it also cleans up after a Start that failed halfway.
 */
#include "tests/dalvery/mariadb_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/wait_limits.h"

namespace pl3test {
namespace {

// The first of the places a Debian package puts a server program.
std::string FindProgram(const char* name) {
  // PATH is searched first, then the fixed folders, and the first executable match wins. An empty
  // result means not found.
  std::vector<std::string> folders;
  if (const char* path = std::getenv("PATH")) {
    std::stringstream parts(path);
    std::string folder;
    while (std::getline(parts, folder, ':'))
      if (!folder.empty()) folders.push_back(folder);
  }
  // An ordinary user's PATH often lacks the sbin folders, where the server program may live.
  folders.insert(folders.end(), {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin"});
  for (const std::string& folder : folders) {
    const std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Starts a program with its output in `log`. The child is killed when the
// test program ends however it ends, so a crashed test leaves no server.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& log) {
  // The argument array is built before the fork, so the child need not allocate memory. Its
  // pointers borrow the strings of `argv`, and execv needs the null at the end.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  // The parent leaves here with the child's id, or with -1 when the fork failed; the rest runs in
  // the child only.
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent died before prctl took effect, no death signal would ever come; a changed parent
  // id reveals that. The signal is tied to the thread that forked, so that thread must outlive the
  // server.
  if (getppid() != parent) _exit(127);
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  const int in = open("/dev/null", O_RDONLY);
  if (out < 0 || in < 0) _exit(127);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  execv(args[0], args.data());
  // Reached only when execv fails. _exit skips the exit handlers and the buffered output copied
  // from the test program.
  _exit(127);
}

// A file that cannot be opened gives an empty text.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool MariaDbServer::RunProgram(const std::vector<std::string>& argv, const std::string& log) {
  const pid_t pid = Spawn(argv, log);
  int status = 0;
  // Blocks until the program ends, with no time limit. An end by a signal counts as a failure, as
  // does any exit code but 0.
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why_ = argv[0] + " failed: " + ReadText(log);
    return false;
  }
  return true;
}

bool MariaDbServer::Start() {
  const std::string install = FindProgram("mariadb-install-db");
  const std::string server = FindProgram("mariadbd");
  if (install.empty() || server.empty()) {
    why_ = "the MariaDB server programs (mariadb-install-db, mariadbd) are not installed";
    return false;
  }
  // Under /tmp: a socket's path must stay short.
  char folder[] = "/tmp/pl3-mariadb-XXXXXX";
  // mkdtemp writes the final name into the array, which is why it is not a const pointer.
  // `folder_` is set only after success, so Stop has nothing to remove if this fails.
  if (!mkdtemp(folder)) {
    why_ = "cannot make a folder for the server";
    return false;
  }
  folder_ = folder;
  socket_ = folder_ + "/s.sock";
  // The client library reads this once, when first used, for connections
  // to "localhost" that name no socket: the datasheet library's.
  setenv("MYSQL_UNIX_PORT", socket_.c_str(), 1);
  const std::string data = "--datadir=" + folder_ + "/data";
  // The server refuses to run as root unless that user is named explicitly.
  const bool root = geteuid() == 0;
  std::vector<std::string> installArgs = {install, "--no-defaults", data,
                                          "--auth-root-authentication-method=normal", "--skip-test-db"};
  if (root) installArgs.push_back("--user=root");
  if (!RunProgram(installArgs, folder_ + "/install.log")) return false;

  std::vector<std::string> serverArgs = {server,
                                         "--no-defaults",
                                         data,
                                         "--socket=" + socket_,
                                         "--skip-networking",
                                         "--skip-grant-tables",
                                         "--pid-file=" + folder_ + "/server.pid",
                                         "--general-log=1",
                                         "--general-log-file=" + folder_ + "/general.log",
                                         "--innodb-buffer-pool-size=16M",
                                         "--skip-log-bin"};
  if (root) serverArgs.push_back("--user=root");
  pid_ = Spawn(serverArgs, folder_ + "/server.log");
  if (pid_ < 0) {
    why_ = "cannot start " + server;
    return false;
  }
  const auto deadline = pl3test::WaitDeadline(std::chrono::seconds(30));
  // Connecting is the readiness test, and the connection that succeeds is kept. It names no
  // database because none has been created yet.
  while (!(db_ = Connect(nullptr))) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // waitpid has already collected the child, so its id may be reused; clearing it keeps Stop
      // from signalling another process.
      pid_ = -1;
      why_ = "the server ended: " + ReadText(folder_ + "/server.log");
      return false;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      why_ = "the server did not answer within " + std::to_string(pl3test::WaitLimit(std::chrono::seconds(30)).count() / 1000) + " s: " + ReadText(folder_ + "/server.log");
      // The server may still be running here; `pid_` stays set so that Stop can end it.
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The chain ends at the first failure, with that statement's message in `why_`. USE lets later
  // statements name the table without its database.
  return Run(std::string("CREATE DATABASE ") + kDatabase) && Run(std::string("USE ") + kDatabase) &&
         Run("CREATE TABLE datasheets (attribute VARCHAR(255), filename VARCHAR(1024))");
}

// Can be called again, as the destructor does after an explicit call: each part runs only while
// its field is set and then clears it.
void MariaDbServer::Stop() {
  if (db_) {
    mysql_close(db_);
    db_ = nullptr;
  }
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    const auto deadline = pl3test::WaitDeadline(std::chrono::seconds(20));
    int status = 0;
    // waitpid gives 0 while the server still runs. After the deadline it is killed and then
    // collected, so no zombie is left.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    pid_ = -1;
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    // The overload with an error code does not throw on a file system error, which matters because
    // the destructor calls this.
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
}

std::string MariaDbServer::GeneralLog() const { return ReadText(folder_ + "/general.log"); }

// The caller owns the connection and must close it. A failure does not set `why_`.
MYSQL* MariaDbServer::Connect(const char* database) const {
  MYSQL* db = mysql_init(nullptr);
  if (!db) return nullptr;
  // The character set must be chosen between init and connect to apply to the new connection.
  mysql_options(db, MYSQL_SET_CHARSET_NAME, "latin1");
  if (!mysql_real_connect(db, "localhost", "root", nullptr, database, 0, socket_.c_str(), 0)) {
    mysql_close(db);
    return nullptr;
  }
  return db;
}

// The length is passed along, so a statement may hold NUL bytes. Success does not clear `why_`, so
// an old message can remain there.
bool MariaDbServer::Run(const std::string& statement) {
  if (!db_ || mysql_real_query(db_, statement.data(), statement.size()) != 0) {
    why_ = statement + ": " + (db_ ? mysql_error(db_) : "no connection");
    return false;
  }
  return true;
}

// An empty result means either no rows or a failure. The whole result is fetched and freed here,
// which leaves the connection free for the next statement.
std::vector<std::vector<std::string>> MariaDbServer::Query(const std::string& statement) {
  std::vector<std::vector<std::string>> rows;
  if (!Run(statement)) return rows;
  MYSQL_RES* result = mysql_store_result(db_);
  if (!result) return rows;
  const unsigned fields = mysql_num_fields(result);
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    // The lengths belong to the row just fetched, so they are read anew each time; they keep
    // values with NUL bytes whole. An SQL NULL becomes the text "(null)".
    const unsigned long* lengths = mysql_fetch_lengths(result);
    std::vector<std::string>& out = rows.emplace_back();
    for (unsigned i = 0; i < fields; ++i) out.emplace_back(row[i] ? std::string(row[i], lengths[i]) : "(null)");
  }
  mysql_free_result(result);
  return rows;
}

std::vector<std::string> MariaDbServer::FileNamesOf(const std::string& attribute) {
  std::vector<std::string> names;
  for (auto& row : Query("SELECT filename FROM datasheets WHERE attribute=\"" + Escaped(attribute) + "\""))
    names.push_back(row[0]);
  return names;
}

std::vector<std::pair<std::string, std::string>> MariaDbServer::AllRows() {
  std::vector<std::pair<std::string, std::string>> rows;
  for (auto& row : Query("SELECT attribute, filename FROM datasheets ORDER BY attribute, filename"))
    rows.emplace_back(row[0], row[1]);
  return rows;
}

long MariaDbServer::ThreadsConnected() {
  const auto rows = Query("SHOW STATUS LIKE 'Threads_connected'");
  // The row is (name, value), hence column 1. The count includes the tests' own connection; -1
  // means the query gave nothing.
  return rows.empty() ? -1 : std::strtol(rows[0][1].c_str(), nullptr, 10);
}

// Needs the open connection of a successful Start. The buffer allows for every byte doubling plus
// a NUL, and is then cut to the length written: `a"b` gets 7 bytes and keeps 4.
std::string MariaDbServer::Escaped(const std::string& text) {
  std::string out(2 * text.size() + 1, '\0');
  out.resize(mysql_real_escape_string(db_, out.data(), text.data(), text.size()));
  return out;
}

}  // namespace pl3test
