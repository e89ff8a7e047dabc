// CFHTTPStream.cpp — HTTP request messages and the HTTP read stream: one libcurl transfer
// per stream, moved on without blocking from the run loop, its body kept in a buffer the
// client reads from. The transfer pauses while the client lets much of the body wait.
#include "CFNetwork/CFHTTPStream.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>
#include <string>

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/QMReadStream.h"

const CFStringRef kCFHTTPVersion1_0 = CFSTR("HTTP/1.0");
const CFStringRef kCFHTTPVersion1_1 = CFSTR("HTTP/1.1");
const CFStringRef kCFStreamPropertyHTTPShouldAutoredirect = CFSTR("kCFStreamPropertyHTTPShouldAutoredirect");
const CFStringRef kCFStreamPropertyHTTPProxy = CFSTR("kCFStreamPropertyHTTPProxy");
const CFStringRef kCFStreamPropertyHTTPProxyHost = CFSTR("HTTPProxy");
const CFStringRef kCFStreamPropertyHTTPProxyPort = CFSTR("HTTPPort");

struct QMHTTPMessage : QMCFObject {
    QMHTTPMessage() : QMCFObject(kQMCFTypeHTTPMessage) {}
    std::string method;
    std::string url;
    bool http10 = false;
};

namespace {

// Body bytes held for the client before the transfer pauses, and the level at which it
// goes on again.
constexpr size_t kPauseAbove = 256 * 1024;
constexpr size_t kResumeBelow = 64 * 1024;
constexpr long kMaxRedirects = 16;
// Hosts that never go through a proxy.
constexpr const char* kDirectHosts = "127.0.0.1,localhost,::1";

std::string Utf8(CFStringRef text)
{
    if (text == nullptr)
        return "";
    CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8) + 1;
    std::string out(static_cast<size_t>(size), '\0');
    if (!CFStringGetCString(text, out.data(), size, kCFStringEncodingUTF8))
        return "";
    out.resize(strlen(out.c_str()));
    return out;
}

long NumberValue(CFTypeRef value)
{
    int n = 0;
    if (value != nullptr && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberIntType, &n);
    return n;
}

struct HttpStream : QMReadStream {
    ~HttpStream() override { KindClose(); }

    bool KindOpen() override
    {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        easy = curl_easy_init();
        multi = curl_multi_init();
        if (easy == nullptr || multi == nullptr)
            return false;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
        if (method == "GET")
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        else
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpStream::Arrived);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        CFTypeRef redirect = Property(kCFStreamPropertyHTTPShouldAutoredirect);
        bool follow = redirect != nullptr && CFGetTypeID(redirect) == CFBooleanGetTypeID() &&
                      CFBooleanGetValue(static_cast<CFBooleanRef>(redirect));
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        SetProxy();
        return curl_multi_add_handle(multi, easy) == CURLM_OK;
    }

    // The proxy comes only from the stream's property: without one the transfer goes direct,
    // whatever the environment says.
    void SetProxy()
    {
        proxy.clear();
        noProxy = kDirectHosts;
        CFTypeRef value = Property(kCFStreamPropertyHTTPProxy);
        if (value != nullptr && CFGetTypeID(value) == CFDictionaryGetTypeID()) {
            auto dict = static_cast<CFDictionaryRef>(value);
            CFTypeRef host = CFDictionaryGetValue(dict, kCFStreamPropertyHTTPProxyHost);
            long port = NumberValue(CFDictionaryGetValue(dict, kCFStreamPropertyHTTPProxyPort));
            CFTypeRef enabled = CFDictionaryGetValue(dict, CFSTR("HTTPEnable"));
            bool on = enabled == nullptr || NumberValue(enabled) != 0;
            if (on && host != nullptr && CFGetTypeID(host) == CFStringGetTypeID()) {
                proxy = "http://" + Utf8(static_cast<CFStringRef>(host));
                if (port > 0)
                    proxy += ":" + std::to_string(port);
            }
            CFTypeRef list = CFDictionaryGetValue(dict, CFSTR("ExceptionsList"));
            if (list != nullptr && CFGetTypeID(list) == CFArrayGetTypeID()) {
                auto array = static_cast<CFArrayRef>(list);
                for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
                    auto item = static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i));
                    if (item != nullptr && CFGetTypeID(item) == CFStringGetTypeID())
                        noProxy += "," + Utf8(item);
                }
            }
        }
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());  // "" turns the proxy off
        curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
    }

    CFTypeRef Property(CFStringRef name)
    {
        auto it = properties.find(Utf8(name));
        return it != properties.end() ? it->second : nullptr;
    }

    static size_t Arrived(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<HttpStream*>(user);
        if (self->Held() > kPauseAbove) {
            self->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        self->body.append(data, size * count);
        return size * count;
    }

    size_t Held() const { return body.size() - taken; }

    CFIndex KindTake(UInt8* buffer, CFIndex length) override
    {
        size_t n = Held() < static_cast<size_t>(length) ? Held() : static_cast<size_t>(length);
        memcpy(buffer, body.data() + taken, n);
        taken += n;
        if (taken == body.size()) {
            body.clear();
            taken = 0;
        } else if (taken > kPauseAbove) {
            body.erase(0, taken);
            taken = 0;
        }
        return static_cast<CFIndex>(n);
    }

    bool KindHasBytes() override { return Held() > 0; }
    CFIndex KindHeld() override { return static_cast<CFIndex>(Held()); }

    bool KindPump(int waitMs) override
    {
        if (multi == nullptr || done || Held() >= kResumeBelow)
            return false;  // nothing to move on, or enough waiting for the client
        if (paused && Held() < kResumeBelow) {
            paused = false;
            curl_easy_pause(easy, CURLPAUSE_CONT);
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        if (running > 0 && waitMs > 0 && !paused) {
            curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
            curl_multi_perform(multi, &running);
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE) {
                done = true;
                failed = msg->data.result != CURLE_OK;
            }
        }
        return true;
    }

    bool KindFinished() override { return done; }
    bool KindFailed() override { return failed; }

    void KindClose() override
    {
        if (multi != nullptr && easy != nullptr)
            curl_multi_remove_handle(multi, easy);
        if (easy != nullptr)
            curl_easy_cleanup(easy);
        if (multi != nullptr)
            curl_multi_cleanup(multi);
        easy = nullptr;
        multi = nullptr;
    }

    std::string url;
    std::string method;
    bool http10 = false;
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    std::string proxy;
    std::string noProxy;
    std::string body;
    size_t taken = 0;
    bool paused = false;
    bool done = false;
    bool failed = false;
};

}  // namespace

CFHTTPMessageRef CFHTTPMessageCreateRequest(CFAllocatorRef, CFStringRef requestMethod, CFURLRef url,
                                            CFStringRef httpVersion)
{
    std::string method = Utf8(requestMethod);
    std::string text = url != nullptr ? Utf8(CFURLGetString(url)) : "";
    if (method.empty() || text.empty())
        return nullptr;
    QMHTTPMessage* message = new QMHTTPMessage;
    message->method = method;
    message->url = text;
    message->http10 = Utf8(httpVersion) == "HTTP/1.0";
    return message;
}

CFReadStreamRef CFReadStreamCreateForHTTPRequest(CFAllocatorRef, CFHTTPMessageRef request)
{
    if (request == nullptr)
        return nullptr;
    HttpStream* stream = new HttpStream;
    stream->url = request->url;
    stream->method = request->method;
    stream->http10 = request->http10;
    return stream;
}
