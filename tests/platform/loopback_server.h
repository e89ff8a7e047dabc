// loopback_server.h — a small server for the network tests: a thread that listens on
// 127.0.0.1 at a port the system chooses, serves at most a given number of connections with
// the test's script, and stops by itself: every wait is bounded, and the destructor ends the
// thread. Helpers read an HTTP request head and write a scripted HTTP reply.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loopback {

// Longest wait of any step of a server, so a test that goes wrong cannot hang.
constexpr int kStepLimitMs = 5000;

class Server {
public:
    // Serves each accepted connection with script(fd, server) in turn; the descriptor is
    // closed after the script returns.
    using Script = std::function<void(int fd, Server& server)>;

    explicit Server(Script script, int maxConnections = 4) : mScript(std::move(script)), mLeft(maxConnections)
    {
        mListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (mListen < 0 || bind(mListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(mListen, 8) != 0 || getsockname(mListen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this] { Run(); });
    }

    ~Server()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        if (mListen >= 0)
            close(mListen);
    }

    int Port() const { return mPort; }
    bool Stopping() const { return mStop; }
    void Stop() { mStop = true; }

    // What scripts record (request heads, received bytes), read by the test.
    void Record(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRecords.push_back(text);
    }
    std::vector<std::string> Records()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRecords;
    }

    // Waits up to kStepLimitMs (or until the server stops) for the descriptor to be readable.
    bool WaitReadable(int fd)
    {
        for (int waited = 0; waited < kStepLimitMs && !mStop; waited += 20) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) > 0)
                return true;
        }
        return false;
    }

    // Sleeps in small steps for up to ms, or until the server stops.
    void Pause(int ms)
    {
        for (int waited = 0; waited < ms && !mStop; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // Reads until the text ends with "\r\n\r\n" (the end of an HTTP request head).
    std::string ReadHead(int fd)
    {
        std::string head;
        char c;
        while (head.size() < 65536 && WaitReadable(fd) && recv(fd, &c, 1, 0) == 1) {
            head += c;
            if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0)
                break;
        }
        return head;
    }

    // Reads exactly n bytes (fewer when the peer stops or a wait runs out).
    std::string ReadBytes(int fd, size_t n)
    {
        std::string bytes;
        char buffer[4096];
        while (bytes.size() < n && WaitReadable(fd)) {
            size_t want = n - bytes.size() < sizeof buffer ? n - bytes.size() : sizeof buffer;
            ssize_t got = recv(fd, buffer, want, 0);
            if (got <= 0)
                break;
            bytes.append(buffer, static_cast<size_t>(got));
        }
        return bytes;
    }

    static void SendAll(int fd, const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            done += static_cast<size_t>(sent);
        }
    }

private:
    void Run()
    {
        while (mLeft > 0 && !mStop) {
            pollfd p{mListen, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            int fd = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            --mLeft;
            mScript(fd, *this);
            close(fd);
        }
    }

    Script mScript;
    int mLeft;
    int mListen = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
    std::mutex mMutex;
    std::vector<std::string> mRecords;
};

// A loopback port that was free a moment ago: nobody listens there.
inline int UnusedPort()
{
    Server gone([](int, Server&) {}, 0);
    return gone.Port();
}

// The head of an HTTP reply with the status line and a length; "Connection: close".
inline std::string ReplyHead(const std::string& status, size_t bodyLength, const std::string& extra = "")
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(bodyLength) +
           "\r\n" + extra + "Connection: close\r\n\r\n";
}

// A script that records the request line and answers the body whole with the status.
inline Server::Script Answer(std::string body, std::string status = "200 OK")
{
    return [body, status](int fd, Server& server) {
        std::string head = server.ReadHead(fd);
        server.Record(head.substr(0, head.find("\r\n")));
        Server::SendAll(fd, ReplyHead(status, body.size()) + body);
    };
}

// A script that answers with the head of a longer body and its first part, then stays
// silent until the server stops.
inline Server::Script SilentAfter(std::string part)
{
    return [part](int fd, Server& server) {
        server.ReadHead(fd);
        Server::SendAll(fd, ReplyHead("200 OK", part.size() + 100) + part);
        while (!server.Stopping())
            server.Pause(20);
    };
}

}  // namespace loopback

