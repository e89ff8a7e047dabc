// CFMessagePort.cpp — message ports over Unix-domain stream sockets: where a port's socket
// lies, registering a local port, its listening and connection sources in the run loop, and
// sending a request with or without waiting for the reply.
//
// One connection carries one request. The request on the wire (numbers big-endian):
//   0 magic "QMP1" | 4 message id | 8 name length | 12 data length | 16 flags (1: reply wanted)
//   | 20 the port name the sender means | the data
// and the answer, only when a reply is wanted: 0 status (0 delivered, 1 no such port,
// 2 reply refused) | 4 reply length | 8 the reply bytes.
#include "CoreFoundation/CFMessagePort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "CoreFoundation/QMMessagePortWire.h"
#include "CoreFoundation/QMRunLoopSource.h"
#include "CoreServices/Files.h"
#include "CoreServices/Folders.h"

namespace {

constexpr uint32_t kMagic = 0x514D5031;  // "QMP1"
constexpr size_t kRequestHeader = 20;
constexpr size_t kAnswerHeader = 8;
constexpr size_t kMaxNameBytes = 255;
constexpr uint32_t kStatusDelivered = 0;
constexpr uint32_t kStatusNoSuchPort = 1;
constexpr uint32_t kStatusRefused = 2;

void PutU32(std::string& out, uint32_t v)
{
    char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                 static_cast<char>(v)};
    out.append(b, 4);
}

uint32_t GetU32(const std::string& in, size_t at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(in.data() + at);
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

double MonotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

bool NameOf(CFStringRef name, std::string* out)
{
    char text[kMaxNameBytes + 2] = {};
    if (name == nullptr || !CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8))
        return false;
    *out = text;
    return !out->empty() && out->size() <= kMaxNameBytes;
}

// The folder of the ports: "MessagePorts" in the user's temporary folder, made 0700. Any
// other owner, a link or a non-folder under that name makes it unusable.
bool PortFolder(std::string* folder)
{
    FSRef ref;
    char base[1024];
    if (FSFindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &ref) != noErr ||
        FSRefMakePath(&ref, reinterpret_cast<UInt8*>(base), sizeof base) != noErr)
        return false;
    *folder = std::string(base) + "/MessagePorts";
    if (mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (lstat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    return (st.st_mode & 077) == 0 || chmod(folder->c_str(), 0700) == 0;
}

// The socket's file name: a hash of the port name, so any name makes a short, plain file
// name. The request repeats the full name, so two names with one hash never mix.
std::string SocketFileName(const std::string& name)
{
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    char text[20];
    snprintf(text, sizeof text, "p%016llx", static_cast<unsigned long long>(h));
    return text;
}

// An address for the socket at folder/file. A path too long for the address goes through
// the folder's open descriptor (dirFd, to be closed by the caller after use).
bool AddressOf(const std::string& folder, const std::string& file, sockaddr_un* addr, int* dirFd)
{
    *dirFd = -1;
    memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    std::string path = folder + "/" + file;
    if (path.size() >= sizeof addr->sun_path) {
        *dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (*dirFd < 0)
            return false;
        path = "/proc/self/fd/" + std::to_string(*dirFd) + "/" + file;
        if (path.size() >= sizeof addr->sun_path)
            return false;
    }
    memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Connects a new non-blocking socket to the port's address; the socket, or -1 with errno.
int ConnectTo(const std::string& folder, const std::string& file)
{
    sockaddr_un addr;
    int dirFd;
    if (!AddressOf(folder, file, &addr, &dirFd)) {
        if (dirFd >= 0)
            close(dirFd);
        errno = ENAMETOOLONG;
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int saved = 0;
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        saved = errno;
        close(fd);
        fd = -1;
    }
    if (dirFd >= 0)
        close(dirFd);
    errno = saved;
    return fd;
}

bool PeerIsOwnUser(int fd)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

}  // namespace

QMPortRequestState QMMessagePortReadRequest(const unsigned char* bytes, size_t size, QMPortRequest* request)
{
    if (size < kRequestHeader)
        return kQMPortRequestIncomplete;
    std::string head(reinterpret_cast<const char*>(bytes), kRequestHeader);
    uint32_t nameLength = GetU32(head, 8);
    uint32_t dataLength = GetU32(head, 12);
    if (GetU32(head, 0) != kMagic || nameLength == 0 || nameLength > kMaxNameBytes ||
        dataLength > static_cast<uint32_t>(kQMMessagePortMaxBytes))
        return kQMPortRequestRefused;
    size_t total = kRequestHeader + nameLength + dataLength;
    if (size < total)
        return kQMPortRequestIncomplete;
    if (size > total)
        return kQMPortRequestRefused;  // one request a connection
    request->msgid = static_cast<SInt32>(GetU32(head, 4));
    request->wantsReply = (GetU32(head, 16) & 1) != 0;
    request->name = bytes + kRequestHeader;
    request->nameLength = nameLength;
    request->data = bytes + kRequestHeader + nameLength;
    request->dataLength = dataLength;
    return kQMPortRequestComplete;
}

struct QMMessagePort : QMCFObject {
    QMMessagePort() : QMCFObject(kQMCFTypeMessagePort) {}
    ~QMMessagePort() override
    {
        StopListening();
        if (cfName != nullptr)
            CFRelease(cfName);
        if (context.release != nullptr)
            context.release(context.info);
    }

    void StopListening()
    {
        if (listenFd < 0)
            return;
        // Remove the socket file only while it is still the one this port made.
        struct stat st;
        std::string path = folder + "/" + file;
        if (lstat(path.c_str(), &st) == 0 && st.st_dev == fileDev && st.st_ino == fileIno)
            unlink(path.c_str());
        close(listenFd);
        listenFd = -1;
    }

    std::string name;
    std::string folder;
    std::string file;
    bool remote = false;
    bool valid = true;
    int listenFd = -1;
    dev_t fileDev = 0;
    ino_t fileIno = 0;
    CFMessagePortCallBack callout = nullptr;
    CFMessagePortContext context{};
    CFRunLoopSourceRef source = nullptr;  // the listening source, kept alive by its loop
    CFStringRef cfName = nullptr;
};

namespace {

// One accepted connection: reads the request, lets the port answer, writes the answer.
struct ConnectionSource : QMRunLoopSource {
    ConnectionSource(int socketFd, QMMessagePort* owner) : fd(socketFd), port(owner) { CFRetain(port); }
    ~ConnectionSource() override { Cancel(); }

    void Watch(std::vector<pollfd>& fds) override
    {
        fds.push_back(pollfd{fd, static_cast<short>(writing ? POLLOUT : POLLIN), 0});
    }

    bool Perform(const pollfd* fds, size_t count) override
    {
        if (count == 0 || fds[0].revents == 0)
            return false;
        bool open = writing ? WriteSome() : ReadSome();
        if (!open)
            CFRunLoopSourceInvalidate(this);
        return true;
    }

    void Cancel() override
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
        if (port != nullptr)
            CFRelease(port);
        port = nullptr;
    }

    // False when the connection is done with (closed, refused or answered).
    bool ReadSome()
    {
        char buffer[65536];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return n < 0 && (errno == EAGAIN || errno == EINTR);
        in.append(buffer, static_cast<size_t>(n));
        QMPortRequest request;
        switch (QMMessagePortReadRequest(reinterpret_cast<const unsigned char*>(in.data()), in.size(), &request)) {
        case kQMPortRequestIncomplete:
            return true;
        case kQMPortRequestRefused:
            return false;  // not one of ours, or more than a port takes: dropped unanswered
        default:
            return Answer(request);
        }
    }

    bool Answer(const QMPortRequest& request)
    {
        bool wantsReply = request.wantsReply;
        uint32_t dataLength = request.dataLength;
        std::string meant(reinterpret_cast<const char*>(request.name), request.nameLength);
        uint32_t status = kStatusDelivered;
        CFDataRef reply = nullptr;
        if (!port->valid || meant != port->name) {
            status = kStatusNoSuchPort;
        } else {
            CFDataRef data = CFDataCreate(nullptr, request.data, static_cast<CFIndex>(dataLength));
            reply = port->callout(port, request.msgid, data, port->context.info);
            CFRelease(data);
        }
        in.clear();
        if (!wantsReply) {
            if (reply != nullptr)
                CFRelease(reply);
            return false;
        }
        CFIndex length = reply != nullptr ? CFDataGetLength(reply) : 0;
        if (length > kQMMessagePortMaxBytes) {
            length = 0;  // an oversized reply is not sent at all
            status = kStatusRefused;
        }
        PutU32(out, status);
        PutU32(out, static_cast<uint32_t>(length));
        if (length > 0)
            out.append(reinterpret_cast<const char*>(CFDataGetBytePtr(reply)), static_cast<size_t>(length));
        if (reply != nullptr)
            CFRelease(reply);
        writing = true;
        return WriteSome();
    }

    bool WriteSome()
    {
        while (written < out.size()) {
            ssize_t n = send(fd, out.data() + written, out.size() - written, MSG_NOSIGNAL);
            if (n < 0)
                return errno == EAGAIN || errno == EINTR;
            written += static_cast<size_t>(n);
        }
        return false;
    }

    int fd;
    QMMessagePort* port;
    std::string in;
    std::string out;
    size_t written = 0;
    bool writing = false;
};

// The local port's listening socket: accepts connections of the own user only.
struct ListenerSource : QMRunLoopSource {
    explicit ListenerSource(QMMessagePort* owner) : port(owner) { CFRetain(port); }
    ~ListenerSource() override { Cancel(); }

    void Watch(std::vector<pollfd>& fds) override
    {
        if (port != nullptr && port->listenFd >= 0)
            fds.push_back(pollfd{port->listenFd, POLLIN, 0});
    }

    bool Perform(const pollfd* fds, size_t count) override
    {
        if (count == 0 || (fds[0].revents & POLLIN) == 0)
            return false;
        bool handled = false;
        for (;;) {
            int fd = accept4(port->listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return handled;
            handled = true;
            if (!PeerIsOwnUser(fd)) {
                close(fd);  // another user's process: refused without a word
                continue;
            }
            ConnectionSource* connection = new ConnectionSource(fd, port);
            CFRunLoopAddSource(mLoop, connection, kCFRunLoopCommonModes);
            CFRelease(connection);
        }
    }

    void Cancel() override
    {
        if (port == nullptr)
            return;
        if (port->source == this)
            port->source = nullptr;
        CFRelease(port);
        port = nullptr;
    }

    QMMessagePort* port;
};

// Waits until the descriptor is ready for events or the deadline passes, running the
// current loop in the mode meanwhile, so that a port of this very thread can answer.
bool WaitFor(int fd, short events, double deadline, CFStringRef mode)
{
    for (;;) {
        pollfd p{fd, events, 0};
        if (poll(&p, 1, 0) > 0)
            return true;
        if (MonotonicSeconds() >= deadline)
            return false;
        if (CFRunLoopRunInMode(mode, 0, true) != kCFRunLoopRunHandledSource) {
            p.revents = 0;
            if (poll(&p, 1, 5) > 0)
                return true;
        }
    }
}

SInt32 WriteAll(int fd, const std::string& out, double deadline, CFStringRef mode)
{
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = send(fd, out.data() + done, out.size() - done, MSG_NOSIGNAL);
        if (n >= 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (errno != EAGAIN && errno != EINTR)
            return kCFMessagePortTransportError;
        if (!WaitFor(fd, POLLOUT, deadline, mode))
            return kCFMessagePortSendTimeout;
    }
    return kCFMessagePortSuccess;
}

// Reads exactly `length` bytes onto the end of in; a closed connection is a transport error.
SInt32 ReadExactly(int fd, std::string& in, size_t length, double deadline, CFStringRef mode)
{
    char buffer[65536];
    while (length > 0) {
        ssize_t n = recv(fd, buffer, length < sizeof buffer ? length : sizeof buffer, 0);
        if (n > 0) {
            in.append(buffer, static_cast<size_t>(n));
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            return kCFMessagePortTransportError;
        if (!WaitFor(fd, POLLIN, deadline, mode))
            return kCFMessagePortReceiveTimeout;
    }
    return kCFMessagePortSuccess;
}

QMMessagePort* NewPort(CFStringRef name, bool remote)
{
    std::string text;
    std::string folder;
    if (!NameOf(name, &text) || !PortFolder(&folder))
        return nullptr;
    QMMessagePort* port = new QMMessagePort;
    port->name = text;
    port->folder = folder;
    port->file = SocketFileName(text);
    port->remote = remote;
    port->cfName = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    return port;
}

// Binds and listens on the port's socket file; a file left by a port that is gone is
// replaced, a live port's is not.
bool Listen(QMMessagePort* port)
{
    sockaddr_un addr;
    int dirFd;
    bool ok = AddressOf(port->folder, port->file, &addr, &dirFd);
    int fd = ok ? socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0) : -1;
    ok = fd >= 0;
    if (ok && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ok = false;
        if (errno == EADDRINUSE) {
            int probe = ConnectTo(port->folder, port->file);
            if (probe >= 0) {
                close(probe);  // a live port holds the name
            } else if (errno == ECONNREFUSED) {
                std::string path = port->folder + "/" + port->file;
                struct stat st;
                ok = lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && unlink(path.c_str()) == 0 &&
                     bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            }
        }
    }
    if (dirFd >= 0)
        close(dirFd);
    struct stat st;
    std::string path = port->folder + "/" + port->file;
    if (ok && (listen(fd, 64) != 0 || lstat(path.c_str(), &st) != 0))
        ok = false;
    if (!ok) {
        if (fd >= 0)
            close(fd);
        return false;
    }
    port->listenFd = fd;
    port->fileDev = st.st_dev;
    port->fileIno = st.st_ino;
    return true;
}

}  // namespace

CFMessagePortRef CFMessagePortCreateLocal(CFAllocatorRef, CFStringRef name, CFMessagePortCallBack callout,
                                          CFMessagePortContext* context, Boolean* shouldFreeInfo)
{
    if (shouldFreeInfo != nullptr)
        *shouldFreeInfo = true;
    if (callout == nullptr)
        return nullptr;
    QMMessagePort* port = NewPort(name, false);
    if (port == nullptr)
        return nullptr;
    if (!Listen(port)) {
        CFRelease(port);
        return nullptr;
    }
    port->callout = callout;
    if (context != nullptr) {
        port->context = *context;
        if (port->context.retain != nullptr)
            port->context.info = const_cast<void*>(port->context.retain(port->context.info));
    }
    if (shouldFreeInfo != nullptr)
        *shouldFreeInfo = false;
    return port;
}

CFMessagePortRef CFMessagePortCreateRemote(CFAllocatorRef, CFStringRef name)
{
    QMMessagePort* port = NewPort(name, true);
    if (port == nullptr)
        return nullptr;
    struct stat st;
    std::string path = port->folder + "/" + port->file;
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
        CFRelease(port);
        return nullptr;
    }
    return port;
}

CFRunLoopSourceRef CFMessagePortCreateRunLoopSource(CFAllocatorRef, CFMessagePortRef local, CFIndex)
{
    if (local == nullptr || local->remote || !local->valid)
        return nullptr;
    if (local->source != nullptr) {
        CFRetain(local->source);
        return local->source;
    }
    ListenerSource* source = new ListenerSource(local);
    local->source = source;
    return source;
}

SInt32 CFMessagePortSendRequest(CFMessagePortRef remote, SInt32 msgid, CFDataRef data, CFTimeInterval sendTimeout,
                                CFTimeInterval rcvTimeout, CFStringRef replyMode, CFDataRef* returnData)
{
    if (returnData != nullptr)
        *returnData = nullptr;
    if (remote == nullptr || !remote->valid)
        return kCFMessagePortIsInvalid;
    CFIndex length = data != nullptr ? CFDataGetLength(data) : 0;
    if (length > kQMMessagePortMaxBytes)
        return kCFMessagePortTransportError;
    bool wantsReply = replyMode != nullptr && returnData != nullptr;
    CFStringRef mode = replyMode != nullptr ? replyMode : kCFRunLoopDefaultMode;
    int fd = ConnectTo(remote->folder, remote->file);
    if (fd < 0)
        return errno == EAGAIN ? kCFMessagePortSendTimeout : kCFMessagePortIsInvalid;

    std::string out;
    PutU32(out, kMagic);
    PutU32(out, static_cast<uint32_t>(msgid));
    PutU32(out, static_cast<uint32_t>(remote->name.size()));
    PutU32(out, static_cast<uint32_t>(length));
    PutU32(out, wantsReply ? 1u : 0u);
    out += remote->name;
    if (length > 0)
        out.append(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), static_cast<size_t>(length));
    SInt32 result = WriteAll(fd, out, MonotonicSeconds() + sendTimeout, mode);
    if (result != kCFMessagePortSuccess || !wantsReply) {
        close(fd);
        return result;
    }

    double deadline = MonotonicSeconds() + rcvTimeout;
    std::string in;
    result = ReadExactly(fd, in, kAnswerHeader, deadline, mode);
    if (result == kCFMessagePortSuccess) {
        uint32_t status = GetU32(in, 0);
        uint32_t replyLength = GetU32(in, 4);
        if (status == kStatusNoSuchPort)
            result = kCFMessagePortIsInvalid;
        else if (status != kStatusDelivered)
            result = kCFMessagePortTransportError;
        else if (replyLength > static_cast<uint32_t>(kQMMessagePortMaxBytes))
            result = kCFMessagePortTransportError;
        else
            result = ReadExactly(fd, in, replyLength, deadline, mode);
        if (result == kCFMessagePortSuccess && replyLength > 0)
            *returnData = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(in.data()) + kAnswerHeader,
                                       static_cast<CFIndex>(replyLength));
    }
    close(fd);
    return result;
}

void CFMessagePortInvalidate(CFMessagePortRef port)
{
    if (port == nullptr || !port->valid)
        return;
    CFRetain(port);
    port->valid = false;
    if (port->source != nullptr)
        CFRunLoopSourceInvalidate(port->source);
    port->StopListening();
    CFRelease(port);
}

Boolean CFMessagePortIsValid(CFMessagePortRef port)
{
    return port != nullptr && port->valid;
}

Boolean CFMessagePortIsRemote(CFMessagePortRef port)
{
    return port != nullptr && port->remote;
}

CFStringRef CFMessagePortGetName(CFMessagePortRef port)
{
    return port != nullptr ? port->cfName : nullptr;
}
