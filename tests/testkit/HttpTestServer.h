// A small HTTP server on 127.0.0.1 for tests of code that downloads: one thread answers every
// request with the response currently set, counts requests and can hang to provoke time-outs.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace iwtest {

class THttpTestServer {
 public:
  struct TResponse {
    int Status = 200;
    std::string Body;
    std::string ContentType = "application/xml";
    bool Hang = false;  // accept, read the request and never answer
    int DelayMs = 0;    // wait this long before answering (the client may give up first)
  };

  THttpTestServer();
  ~THttpTestServer();
  THttpTestServer(const THttpTestServer&) = delete;
  THttpTestServer& operator=(const THttpTestServer&) = delete;

  // "http://127.0.0.1:PORT" + Path
  std::string Url(std::string_view Path) const;
  void SetResponse(TResponse Response);
  int Requests() const { return FRequests; }
  std::string LastPath() const;

 private:
  void Run();
  void Serve(int Client);
  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<int> FRequests{0};
  mutable std::mutex FLock;
  TResponse FResponse;
  std::string FLastPath;
  std::thread FThread;
};

}  // namespace iwtest
