// The loopback HTTP server of the tests.
#include "HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace iwtest {

// Answers HTTP requests on a loopback port from one background thread, so tests can download
// without a network. The constructor opens the listening socket and starts Run, which accepts one
// client at a time and hands it to Serve. The lock guards the response and the last path, which
// the test's thread also uses. Waits for input last at most 50 ms each, so the loops notice FStop.
THttpTestServer::THttpTestServer() {
  FListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (FListen < 0) throw std::runtime_error("socket failed");
  sockaddr_in Addr{};
  Addr.sin_family = AF_INET;
  Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back for Url.
  Addr.sin_port = 0;
  socklen_t Len = sizeof Addr;
  if (bind(FListen, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr) != 0 || listen(FListen, 16) != 0 ||
      getsockname(FListen, reinterpret_cast<sockaddr*>(&Addr), &Len) != 0) {
    // A destructor does not run for a constructor that throws, so the socket is closed here.
    close(FListen);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  FPort = ntohs(Addr.sin_port);
  FThread = std::thread([this] { Run(); });
}

// The thread is joined before the socket closes, because Run still polls FListen until it ends.
THttpTestServer::~THttpTestServer() {
  FStop = true;
  FThread.join();
  close(FListen);
}

std::string THttpTestServer::Url(std::string_view Path) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + std::string(Path);
}

void THttpTestServer::SetResponse(TResponse Response) {
  std::lock_guard<std::mutex> G(FLock);
  FResponse = std::move(Response);
}

std::string THttpTestServer::LastPath() const {
  std::lock_guard<std::mutex> G(FLock);
  return FLastPath;
}

void THttpTestServer::Run() {
  while (!FStop) {
    pollfd P{FListen, POLLIN, 0};
    if (poll(&P, 1, 50) <= 0) continue;
    int Client = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (Client < 0) continue;
    Serve(Client);
    close(Client);
  }
}

void THttpTestServer::Serve(int Client) {
  std::string Request;
  char Buf[4096];
  // Searches the whole text each time, as the blank line ending the headers may arrive split over
  // two reads.
  while (Request.find("\r\n\r\n") == std::string::npos && !FStop) {
    pollfd P{Client, POLLIN, 0};
    if (poll(&P, 1, 50) <= 0) continue;
    ssize_t N = recv(Client, Buf, sizeof Buf, 0);
    if (N <= 0) return;
    Request.append(Buf, size_t(N));
  }
  TResponse R;
  {
    std::lock_guard<std::mutex> G(FLock);
    // For "GET /a.xml HTTP/1.1", A is 3 and B is 10, which leaves "/a.xml".
    size_t A = Request.find(' '), B = Request.find(' ', A + 1);
    FLastPath = A == std::string::npos || B == std::string::npos ? "" : Request.substr(A + 1, B - A - 1);
    R = FResponse;
  }
  // Counted before any answer goes out, so a client holding its reply is already included, as are
  // hanging and delayed requests.
  ++FRequests;
  if (R.Hang) {
    // Hold the connection until the client gives up or the server stops.
    while (!FStop) {
      pollfd P{Client, POLLIN, 0};
      if (poll(&P, 1, 50) > 0 && recv(Client, Buf, sizeof Buf, 0) <= 0) return;
    }
    return;
  }
  // Waits in 50 ms slices, so a delay of 120 takes three of them, about 150 ms.
  for (int Waited = 0; Waited < R.DelayMs && !FStop; Waited += 50) {
    pollfd P{Client, POLLIN, 0};
    // A client that gave up closes its side.
    if (poll(&P, 1, 50) > 0 && recv(Client, Buf, sizeof Buf, 0) <= 0) return;
  }
  std::string Head = "HTTP/1.1 " + std::to_string(R.Status) + " Status\r\nContent-Type: " + R.ContentType +
                     "\r\nContent-Length: " + std::to_string(R.Body.size()) + "\r\nConnection: close\r\n\r\n";
  std::string Out = Head + R.Body;
  for (size_t Sent = 0; Sent < Out.size();) {
    // MSG_NOSIGNAL turns a closed connection into an error result instead of a SIGPIPE that would
    // end the test program.
    ssize_t N = send(Client, Out.data() + Sent, Out.size() - Sent, MSG_NOSIGNAL);
    if (N <= 0) return;
    Sent += size_t(N);
  }
}

}  // namespace iwtest
