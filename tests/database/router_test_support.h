// router_test_support.h — a fake database router for the router client's tests: a loopback
// server that answers each framed command with the next scripted reply, containers to and
// from their stream bytes, and a client whose transit files lie in the test's folder.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "../platform/loopback_server.h"
#include "database/UZIMdb_RouterClient.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"

namespace router_test {

// The container's stream form, as the socket layer sends it.
inline std::string Bytes(CB_LLArray& array)
{
    CTmpHandle bytes;
    EXPECT_TRUE(bytes.SetBytesFrom_CB_LLArray(&array));
    return std::string(bytes.Lock(), static_cast<size_t>(bytes.GetSize()));
}

inline std::unique_ptr<CB_LLArray> Parse(const std::string& bytes)
{
    COS_Handle handle;
    handle.SetBytes(const_cast<char*>(bytes.data()), static_cast<long>(bytes.size()), 0);
    std::unique_ptr<CB_LLArray> array(handle.GetBytesAs_CB_LLArray());
    handle.Free();
    return array;
}

inline std::string Frame(const std::string& payload)
{
    uint32_t n = static_cast<uint32_t>(payload.size());
    std::string head = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                        static_cast<char>(n)};
    return head + payload;
}

// The router: every command received is kept; each is answered with the next scripted reply,
// and a command without one closes the connection.
class FakeRouter {
public:
    FakeRouter()
        : mServer(
              [this](int fd, loopback::Server& server) {
                  for (;;) {
                      std::string head = server.ReadBytes(fd, 4);
                      if (head.size() != 4)
                          return;
                      const auto* h = reinterpret_cast<const unsigned char*>(head.data());
                      size_t n = (size_t(h[0]) << 24) | (size_t(h[1]) << 16) | (size_t(h[2]) << 8) | h[3];
                      server.Record(server.ReadBytes(fd, n));
                      std::string reply;
                      {
                          std::lock_guard<std::mutex> lock(mMutex);
                          if (mReplies.empty())
                              return;
                          reply = mReplies.front();
                          mReplies.pop_front();
                      }
                      loopback::Server::SendAll(fd, Frame(reply));
                  }
              },
              8)
    {
    }

    void Reply(CB_LLArray& reply) { ReplyBytes(Bytes(reply)); }
    void ReplyBytes(const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReplies.push_back(bytes);
    }
    // The commands received so far, read back as containers.
    std::vector<std::unique_ptr<CB_LLArray>> Commands()
    {
        std::vector<std::unique_ptr<CB_LLArray>> out;
        for (const std::string& bytes : mServer.Records())
            out.push_back(Parse(bytes));
        return out;
    }
    std::vector<std::string> Raw() { return mServer.Records(); }
    int Port() const { return mServer.Port(); }
    std::string Profile() const
    {
        return "[Login]\rTCPIP=127.0.0.1\rPort=" + std::to_string(mServer.Port()) + "\r";
    }

private:
    std::mutex mMutex;
    std::deque<std::string> mReplies;
    loopback::Server mServer;
};

// A router client whose transit files and reply time-out the test chooses.
class TestRouterClient : public CZIMdb_RouterClient {
public:
    explicit TestRouterClient(long flags = 0) : CZIMdb_RouterClient(flags) {}
    void UseTransitFolder(const std::string& colonFolder, long timeOutTicks)
    {
        mCmdFileName.Set(const_cast<char*>((colonFolder + ":CmdFile.xni").c_str()));
        mResultFileName.Set(const_cast<char*>((colonFolder + ":ResultFile.xni").c_str()));
        mReplyTimeOut = timeOutTicks;
    }
    // Takes a reply as though the router had sent it, and reads it as an execute's answer.
    short TakeExecReply(CB_LLArray* reply)
    {
        mResult.reset(reply);
        short code = 0;
        if (!ReadExecReply(code))
            mCurRowCount = 0;
        return code;
    }
    short TakeListReply(CB_LLArray* reply, CString& list)
    {
        mResult.reset(reply);
        ReadErrors();
        return ReadListAnswer(list);
    }
    long RowIndex() const { return mCurRowCount; }
    long Rows() const { return mMaxRowCount; }
};

}  // namespace router_test
