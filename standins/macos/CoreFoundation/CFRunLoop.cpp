// CFRunLoop.cpp — one run loop per thread: its sources and timers, the passes of
// CFRunLoopRunInMode (due timers, one poll of the sources' descriptors, the sources' work)
// and the timers' fire dates on the stand-in's clock.
#include "CoreFoundation/CFRunLoop.h"

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "CoreFoundation/CFAbsoluteTime.h"
#include "CoreFoundation/QMRunLoopSource.h"
#include "CoreFoundation/testing_cocoa.h"

const CFStringRef kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");
const CFStringRef kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");

struct QMRunLoopTimer : QMCFObject {
    QMRunLoopTimer() : QMCFObject(kQMCFTypeRunLoopTimer) {}
    ~QMRunLoopTimer() override
    {
        if (mContext.release != nullptr)
            mContext.release(mContext.info);
    }

    CFAbsoluteTime mFireDate = 0;
    CFTimeInterval mInterval = 0;
    CFRunLoopTimerCallBack mCallout = nullptr;
    CFRunLoopTimerContext mContext{};
    bool mValid = true;
    bool mFiring = false;
    QMRunLoop* mLoop = nullptr;
};

namespace {

std::string ModeName(CFStringRef mode)
{
    // The loop's own modes by their constants, without a conversion: a loop run a pass at a
    // time names its mode on every pass.
    if (mode == nullptr)
        return "";
    if (mode == kCFRunLoopDefaultMode)
        return "kCFRunLoopDefaultMode";
    if (mode == kCFRunLoopCommonModes)
        return "kCFRunLoopCommonModes";
    char text[256];
    if (!CFStringGetCString(mode, text, sizeof text, kCFStringEncodingUTF8))
        return "";
    return text;
}

// Whether an item added in these modes runs in the mode being run.
bool RunsIn(const std::vector<std::string>& modes, const std::string& running)
{
    for (const std::string& m : modes) {
        if (m == running)
            return true;
        if (m == "kCFRunLoopCommonModes" && running == "kCFRunLoopDefaultMode")
            return true;
    }
    return false;
}

double MonotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

struct QMRunLoop {
    template <class T>
    struct Entry {
        T* item;
        std::vector<std::string> modes;
    };
    std::vector<Entry<QMRunLoopSource>> sources;
    std::vector<Entry<QMRunLoopTimer>> timers;
    int stopRequests = 0;

    template <class T>
    Entry<T>* Find(std::vector<Entry<T>>& list, T* item)
    {
        for (auto& e : list) {
            if (e.item == item)
                return &e;
        }
        return nullptr;
    }

    template <class T>
    void Add(std::vector<Entry<T>>& list, T* item, CFStringRef mode)
    {
        std::string name = ModeName(mode);
        if (Entry<T>* e = Find(list, item)) {
            if (std::find(e->modes.begin(), e->modes.end(), name) == e->modes.end())
                e->modes.push_back(name);
            return;
        }
        CFRetain(item);
        item->mLoop = this;
        list.push_back(Entry<T>{item, {name}});
    }

    // Takes the item out of one mode, or of all with a null mode; released once it is in none.
    template <class T>
    void Remove(std::vector<Entry<T>>& list, T* item, const std::string* mode)
    {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].item != item)
                continue;
            auto& modes = list[i].modes;
            if (mode != nullptr)
                modes.erase(std::remove(modes.begin(), modes.end(), *mode), modes.end());
            if (mode == nullptr || modes.empty()) {
                list.erase(list.begin() + static_cast<long>(i));
                item->mLoop = nullptr;
                CFRelease(item);
            }
            return;
        }
    }

    bool HasWorkIn(const std::string& mode)
    {
        for (auto& e : sources) {
            if (RunsIn(e.modes, mode))
                return true;
        }
        for (auto& e : timers) {
            if (RunsIn(e.modes, mode))
                return true;
        }
        return false;
    }

    std::vector<QMRunLoopTimer*> TimersIn(const std::string& mode)
    {
        std::vector<QMRunLoopTimer*> list;
        for (auto& e : timers) {
            if (RunsIn(e.modes, mode) && e.item->mValid && !e.item->mFiring) {
                CFRetain(e.item);
                list.push_back(e.item);
            }
        }
        return list;
    }

    // Fires every timer of the mode whose date has come, earliest first.
    void FireDueTimers(const std::string& mode)
    {
        std::vector<QMRunLoopTimer*> list = TimersIn(mode);
        std::stable_sort(list.begin(), list.end(),
                         [](QMRunLoopTimer* a, QMRunLoopTimer* b) { return a->mFireDate < b->mFireDate; });
        for (QMRunLoopTimer* t : list) {
            CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
            if (t->mValid && !t->mFiring && t->mLoop == this && t->mFireDate <= now) {
                if (t->mInterval > 0) {
                    double steps = std::floor((now - t->mFireDate) / t->mInterval) + 1;
                    t->mFireDate += steps * t->mInterval;
                }
                t->mFiring = true;
                t->mCallout(t, t->mContext.info);
                t->mFiring = false;
                if (t->mInterval <= 0 && t->mFireDate <= now)
                    CFRunLoopTimerInvalidate(t);  // a one-shot timer that was not set again
            }
            CFRelease(t);
        }
    }

    // Milliseconds until the earliest timer of the mode; -1 without one. A frozen clock
    // moves only when a test moves it, so waiting for it is pointless: -1 then too.
    int TimerWaitMs(const std::string& mode)
    {
        if (qm_testing::IsVirtualClock())
            return -1;
        double earliest = -1;
        for (auto& e : timers) {
            if (!RunsIn(e.modes, mode) || !e.item->mValid || e.item->mFiring)
                continue;
            if (earliest < 0 || e.item->mFireDate < earliest)
                earliest = e.item->mFireDate;
        }
        if (earliest < 0)
            return -1;
        double ms = std::ceil((earliest - CFAbsoluteTimeGetCurrent()) * 1000.0);
        return static_cast<int>(std::clamp(ms, 0.0, 1.0e9));
    }

    // One pass: due timers, a poll of at most waitMs, the sources' work, due timers.
    bool Pass(const std::string& mode, int waitMs)
    {
        FireDueTimers(mode);
        std::vector<QMRunLoopSource*> list;
        for (auto& e : sources) {
            if (RunsIn(e.modes, mode) && e.item->mValid && !e.item->mBusy) {
                CFRetain(e.item);
                list.push_back(e.item);
            }
        }
        std::vector<pollfd> fds;
        std::vector<size_t> first(list.size() + 1, 0);
        for (size_t i = 0; i < list.size(); ++i) {
            first[i] = fds.size();
            list[i]->Watch(fds);
            int limit = list[i]->WaitLimitMs();
            if (limit >= 0)
                waitMs = std::min(waitMs, limit);
        }
        first[list.size()] = fds.size();
        int timerWait = TimerWaitMs(mode);
        if (timerWait >= 0)
            waitMs = std::min(waitMs, timerWait);
        if (!fds.empty() || waitMs > 0)
            poll(fds.empty() ? nullptr : fds.data(), fds.size(), waitMs);
        bool handled = false;
        for (size_t i = 0; i < list.size(); ++i) {
            QMRunLoopSource* s = list[i];
            if (s->mValid && !s->mBusy && s->mLoop == this) {
                s->mBusy = true;
                size_t count = first[i + 1] - first[i];
                handled |= s->Perform(count > 0 ? &fds[first[i]] : nullptr, count);
                s->mBusy = false;
            }
            CFRelease(s);
        }
        FireDueTimers(mode);
        return handled;
    }
};

CFRunLoopRef CFRunLoopGetCurrent()
{
    // Each thread's loop lives as long as the thread; it keeps what was added to it.
    thread_local QMRunLoop* loop = new QMRunLoop;
    return loop;
}

CFRunLoopRef CFRunLoopGetMain()
{
    static QMRunLoop* mainLoop = CFRunLoopGetCurrent();
    return mainLoop;
}

SInt32 CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled)
{
    QMRunLoop* loop = CFRunLoopGetCurrent();
    std::string name = ModeName(mode);
    double deadline = MonotonicSeconds() + std::max(seconds, 0.0);
    for (;;) {
        if (!loop->HasWorkIn(name))
            return kCFRunLoopRunFinished;
        double left = deadline - MonotonicSeconds();
        int waitMs = left > 0 ? static_cast<int>(std::ceil(std::min(left, 3600.0) * 1000.0)) : 0;
        bool handled = loop->Pass(name, waitMs);
        if (loop->stopRequests > 0) {
            --loop->stopRequests;
            return kCFRunLoopRunStopped;
        }
        if (handled && returnAfterSourceHandled)
            return kCFRunLoopRunHandledSource;
        if (MonotonicSeconds() >= deadline)
            return kCFRunLoopRunTimedOut;
    }
}

void CFRunLoopStop(CFRunLoopRef rl)
{
    if (rl != nullptr)
        ++rl->stopRequests;
}

void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode)
{
    if (rl == nullptr || source == nullptr || !source->mValid)
        return;
    rl->Add(rl->sources, source, mode);
}

void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode)
{
    if (rl == nullptr || source == nullptr)
        return;
    std::string name = ModeName(mode);
    rl->Remove(rl->sources, source, &name);
}

Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode)
{
    if (rl == nullptr || source == nullptr)
        return false;
    auto* e = rl->Find(rl->sources, source);
    return e != nullptr && RunsIn(e->modes, ModeName(mode));
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source)
{
    if (source == nullptr || !source->mValid)
        return;
    CFRetain(source);
    source->mValid = false;
    source->Cancel();
    if (source->mLoop != nullptr)
        source->mLoop->Remove(source->mLoop->sources, source, nullptr);
    CFRelease(source);
}

Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source)
{
    return source != nullptr && source->mValid;
}

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval, CFOptionFlags,
                                       CFIndex, CFRunLoopTimerCallBack callout, CFRunLoopTimerContext* context)
{
    if (callout == nullptr)
        return nullptr;
    QMRunLoopTimer* t = new QMRunLoopTimer;
    t->mFireDate = fireDate;
    t->mInterval = interval;
    t->mCallout = callout;
    if (context != nullptr) {
        t->mContext = *context;
        if (t->mContext.retain != nullptr)
            t->mContext.info = const_cast<void*>(t->mContext.retain(t->mContext.info));
    }
    return t;
}

void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode)
{
    if (rl == nullptr || timer == nullptr || !timer->mValid)
        return;
    if (timer->mLoop != nullptr && timer->mLoop != rl)
        return;  // a timer belongs to one loop
    rl->Add(rl->timers, timer, mode);
}

void CFRunLoopRemoveTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode)
{
    if (rl == nullptr || timer == nullptr)
        return;
    std::string name = ModeName(mode);
    rl->Remove(rl->timers, timer, &name);
}

Boolean CFRunLoopContainsTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode)
{
    if (rl == nullptr || timer == nullptr)
        return false;
    auto* e = rl->Find(rl->timers, timer);
    return e != nullptr && RunsIn(e->modes, ModeName(mode));
}

void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate)
{
    if (timer != nullptr && timer->mValid)
        timer->mFireDate = fireDate;
}

CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer)
{
    return timer != nullptr ? timer->mFireDate : 0;
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer)
{
    if (timer == nullptr || !timer->mValid)
        return;
    timer->mValid = false;
    if (timer->mLoop != nullptr)
        timer->mLoop->Remove(timer->mLoop->timers, timer, nullptr);
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer)
{
    return timer != nullptr && timer->mValid;
}
