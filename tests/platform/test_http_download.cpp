// test_http_download.cpp — the HTTP download service against a loopback server: the URL
// rule, whole, split, empty and cut bodies, error pages and redirects, the idle time-out on
// the frozen clock, reuse, release during a transfer and the size cap.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "IOS_HttpDownload.h"
#include "foundation/UString.h"
#include "loopback_server.h"
#include "platform/IMAC_HttpDownload.h"
#include "platform/ZIM_NetworkServiceObjects.h"
#include "qm_test_support.h"
#include "testing.h"

namespace {

using loopback::Answer;
using loopback::ReplyHead;
using loopback::Server;

constexpr short kIdle = 29035;
constexpr short kRunning = 29036;
constexpr short kFailed = 29034;

std::string Url(const Server& server, const std::string& path, const std::string& scheme = "http://")
{
    return scheme + "127.0.0.1:" + std::to_string(server.Port()) + path;
}

// Polls the download (GetError lets its events run) until its state is no longer running
// or a real-time limit passes; the final state.
short WaitDone(IOS_HttpDownload* download, int limitMs = 5000)
{
    short state = download->GetError();
    for (int waited = 0; state == kRunning && waited < limitMs; waited += 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state = download->GetError();
    }
    return state;
}

// Starts the download of the server's path and waits for its end; the final state, or -1
// when it did not start.
short Fetch(IOS_HttpDownload* download, const Server& server, const std::string& path)
{
    std::string url = Url(server, path);
    if (download->Download(url.data()) != 0)
        return -1;
    return WaitDone(download);
}

std::string Reply(IOS_HttpDownload* download)
{
    return download->GetBuffer()->Get();
}

struct Download {
    Download() : object(ZIM_NewHttpDownloadObject()) {}
    ~Download()
    {
        if (object != nullptr)
            object->Release();
    }
    IOS_HttpDownload* operator->() { return object; }
    IOS_HttpDownload* object;
};

}  // namespace

TEST(HttpDownload, NewObjectIsIdleAndPostRequestDoesNothing)
{
    Download d;
    ASSERT_NE(d.object, nullptr);
    EXPECT_EQ(d->GetError(), kIdle);
    EXPECT_EQ(d->PostRequest(nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(d->GetError(), kIdle);
    EXPECT_STREQ(d->GetBuffer()->Get(), "");
}

struct BodyCase {
    const char* name;
    std::string body;      // what the server sends after the head
    std::string status;
    std::string expected;  // the reply collected
};

TEST(HttpDownload, CollectsTheBodyAsTextWhateverTheStatus)
{
    const BodyCase cases[] = {
        {"whole", "hello update", "200 OK", "hello update"},
        {"empty", "", "200 OK", ""},
        {"cut at the zero byte", std::string("abc\0def", 7), "200 OK", "abc"},
        {"error page", "<html>not here</html>", "404 Not Found", "<html>not here</html>"},
    };
    for (const BodyCase& c : cases) {
        Server server(Answer(c.body, c.status), 1);
        Download d;
        EXPECT_EQ(Fetch(d.object, server, "/file"), 0) << c.name;
        EXPECT_EQ(Reply(d.object), c.expected) << c.name;
    }
}

TEST(HttpDownload, AddsTheSchemeOnlyWhenTheTextHoldsNoHttp)
{
    Server server(Answer("ok"), 2);
    // No "http" anywhere: "http://" goes in front and the request reaches the server.
    std::string bare = "127.0.0.1:" + std::to_string(server.Port()) + "/example/update?x=1";
    Download plain;
    ASSERT_EQ(plain->Download(bare.data()), 0);
    EXPECT_EQ(WaitDone(plain.object), 0);
    // "http" in another letter case counts: the text is requested as it stands.
    std::string upper = Url(server, "/upper", "HTTP://");
    Download shouting;
    ASSERT_EQ(shouting->Download(upper.data()), 0);
    EXPECT_EQ(WaitDone(shouting.object), 0);
    EXPECT_EQ(server.Records(),
              (std::vector<std::string>{"GET /example/update?x=1 HTTP/1.1", "GET /upper HTTP/1.1"}));
}

TEST(HttpDownload, ATextWithHttpInsideAnotherSchemeIsNotFetched)
{
    qm_test::TempFolder folder("http");
    std::string secret = folder.Path() + "/secret-http";
    qm_test::WriteFileBytes(secret, "private");
    std::string url = "file://" + secret;  // holds "http", so it stays as it is
    Download d;
    d->Download(url.data());
    EXPECT_EQ(WaitDone(d.object), kFailed);
    EXPECT_EQ(Reply(d.object), "");
}

TEST(HttpDownload, BodyInPiecesIsCollectedWhole)
{
    Server server(
        [](int fd, Server& s) {
            s.ReadHead(fd);
            Server::SendAll(fd, ReplyHead("200 OK", 12) + "one ");
            s.Pause(50);
            Server::SendAll(fd, "two ");
            s.Pause(50);
            Server::SendAll(fd, "six.");
        },
        1);
    Download d;
    EXPECT_EQ(Fetch(d.object, server, "/pieces"), 0);
    EXPECT_EQ(Reply(d.object), "one two six.");
}

TEST(HttpDownload, FollowsRedirects)
{
    Server server(
        [](int fd, Server& s) {
            std::string head = s.ReadHead(fd);
            s.Record(head.substr(0, head.find("\r\n")));
            if (head.rfind("GET /moved ", 0) == 0) {
                Server::SendAll(fd, ReplyHead("302 Found", 0, "Location: /final\r\n"));
                return;
            }
            Server::SendAll(fd, ReplyHead("200 OK", 5) + "there");
        },
        2);
    Download d;
    EXPECT_EQ(Fetch(d.object, server, "/moved"), 0);
    EXPECT_EQ(Reply(d.object), "there");
    EXPECT_EQ(server.Records().back(), "GET /final HTTP/1.1");
}

TEST(HttpDownload, DownloadSyncronWaitsForTheEnd)
{
    Server server(Answer("synchronous"), 1);
    Download d;
    std::string url = Url(server, "/sync");
    EXPECT_EQ(d->DownloadSyncron(url.data()), 0);
    EXPECT_EQ(Reply(d.object), "synchronous");
}

TEST(HttpDownload, ReuseAppendsTheNewBodyToTheOld)
{
    Server first(Answer("first;"), 1);
    Server second(Answer("second"), 1);
    Download d;
    ASSERT_EQ(Fetch(d.object, first, "/1"), 0);
    ASSERT_EQ(Fetch(d.object, second, "/2"), 0);
    EXPECT_EQ(Reply(d.object), "first;second");
}

TEST(HttpDownload, NoServerFails)
{
    Download d;
    std::string url = "http://127.0.0.1:" + std::to_string(loopback::UnusedPort()) + "/";
    ASSERT_EQ(d->Download(url.data()), 0);
    EXPECT_EQ(WaitDone(d.object), kFailed);
}

// The idle time-out runs on the stand-in's clock: frozen here, so only the test moves it.
class HttpDownloadIdle : public ::testing::Test {
protected:
    void SetUp() override { qm_testing::SetVirtualClock(true); }
    void TearDown() override { qm_testing::SetVirtualClock(false); }
};

TEST_F(HttpDownloadIdle, ThirtySecondsWithoutABlockFailKeepingWhatArrived)
{
    Server server(loopback::SilentAfter("part"), 1);
    Download d;
    std::string url = Url(server, "/silent");
    ASSERT_EQ(d->Download(url.data()), 0);
    for (int waited = 0; Reply(d.object) != "part" && waited < 5000; waited += 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        d->GetError();
    }
    ASSERT_EQ(Reply(d.object), "part");
    qm_testing::AdvanceTicks(29 * 60);
    EXPECT_EQ(d->GetError(), kRunning);  // 29 s after the last block
    qm_testing::AdvanceTicks(60);
    EXPECT_EQ(d->GetError(), kFailed);   // 30 s
    EXPECT_EQ(Reply(d.object), "part");
    server.Stop();
}

TEST_F(HttpDownloadIdle, ReleaseDuringATransferEndsItFirst)
{
    Server server(loopback::SilentAfter("some"), 1);
    IOS_HttpDownload* d = ZIM_NewHttpDownloadObject();
    std::string url = Url(server, "/slow");
    ASSERT_EQ(d->Download(url.data()), 0);
    d->GetError();
    d->Release();
    // Neither a stream event nor the timer may reach the deleted object.
    qm_testing::AdvanceTicks(31 * 60);
    for (int i = 0; i < 20; ++i)
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.005, false);
    server.Stop();
}

TEST(HttpDownload, AReplyBeyondTheCapFails)
{
    const size_t size = static_cast<size_t>(IMAC_HttpDownload::kMaxReplyBytes) + 8192;
    Server server(
        [size](int fd, Server& s) {
            s.ReadHead(fd);
            Server::SendAll(fd, ReplyHead("200 OK", size) + std::string(size, 'x'));
        },
        1);
    Download d;
    std::string url = Url(server, "/huge");
    EXPECT_EQ(d->DownloadSyncron(url.data()), kFailed);
    EXPECT_LE(d->GetBuffer()->Len(), IMAC_HttpDownload::kMaxReplyBytes);
    EXPECT_GT(d->GetBuffer()->Len(), IMAC_HttpDownload::kMaxReplyBytes - 8192);
}
