// A small HTTP server on 127.0.0.1 (a port the system picks) that the crash
// report tests and benchmark post to: it answers every request with the
// reply bytes it is given, whatever they are, and keeps each request's head
// and body for the test to read.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pl3test {

struct HttpRequest {
  std::string head;  // request line and headers, up to the blank line
  std::string body;
};

class LocalHttpServer {
 public:
  // The socket is bound, listening and its port read back before the thread starts, so port() is
  // valid once the constructor returns and a client may connect at once.
  explicit LocalHttpServer(std::string reply) : reply_(std::move(reply)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    socklen_t length = sizeof address;
    // Port 0 in the bind let the system choose, so the real number has to be read back; it comes
    // in network byte order.
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LocalHttpServer() {
    // The order matters: Serve() sees the flag after its current poll or answer, and the listener
    // is closed only once the thread that uses it has ended.
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int port() const { return port_; }
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  // The whole reply written, without any status line or header.
  void SetRawReply(std::string raw) {
    std::lock_guard<std::mutex> guard(lock_);
    reply_ = std::move(raw);
    raw_ = true;
  }
  void SetReply(std::string reply) {
    std::lock_guard<std::mutex> guard(lock_);
    reply_ = std::move(reply);
    raw_ = false;
  }
  // Returns a copy made under the lock, so the caller can read it while the server thread appends
  // more.
  std::vector<HttpRequest> requests() {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      // The 20 ms limit lets the loop look at stop_ again when no client comes.
      if (poll(&waiting, 1, 20) <= 0) continue;
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      Answer(client);
      close(client);
    }
  }

  static std::size_t ContentLength(const std::string& head) {
    std::string lower;
    for (char c : head) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // The leading line break ties the match to the start of a header line. Lowering the case keeps
    // every offset, so the position found also fits head; 17 is the length of the searched text.
    const std::size_t at = lower.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 17, nullptr, 10);
  }

  void Answer(int client) {
    std::string received;
    char buffer[65536];
    std::size_t headEnd = std::string::npos;
    // Reads until the head, its 4-byte blank line and the declared body are in: a 120-byte head
    // with Content-Length 10 needs 134 bytes. Without that header the body counts as 0.
    while (headEnd == std::string::npos || received.size() < headEnd + 4 + ContentLength(received.substr(0, headEnd))) {
      pollfd waiting{client, POLLIN, 0};
      // A client silent for 5 seconds is dropped, with nothing recorded or answered.
      if (poll(&waiting, 1, 5000) <= 0) return;
      const ssize_t got = read(client, buffer, sizeof buffer);
      if (got <= 0) break;
      received.append(buffer, static_cast<std::size_t>(got));
      if (headEnd == std::string::npos) headEnd = received.find("\r\n\r\n");
    }
    if (headEnd == std::string::npos) return;
    std::string answer;
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Recorded before the reply is sent, so a client that has its reply finds its request in
      // requests().
      requests_.push_back({received.substr(0, headEnd), received.substr(headEnd + 4)});
      answer = raw_ ? reply_
                    : "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(reply_.size()) +
                          "\r\nConnection: close\r\n\r\n" + reply_;
    }
    std::size_t sent = 0;
    while (sent < answer.size()) {
      // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that has
      // gone into an error return instead of a SIGPIPE that would end the test process.
      const ssize_t put = send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
      if (put <= 0) break;
      sent += static_cast<std::size_t>(put);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::string reply_;
  bool raw_ = false;
  // Guards reply_, raw_ and requests_, which the test and the server thread share.
  std::mutex lock_;
  std::vector<HttpRequest> requests_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on (bound, then let go).
inline std::string RefusingServer() {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

}  // namespace pl3test
