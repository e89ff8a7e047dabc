// bench_hidden_links.cpp — cost of making hidden-link markers in one story as a loaded text
// makes them: a story of N / 2 paragraphs, and an open marker (with its link string) and a
// close marker around each paragraph's text, made in text order through the plug-in's
// hidden-text commands inside one command sequence. Times 1,000, 4,000 and 16,000 markers
// (or the sizes given), the median of several rounds, and prints the growth exponent between
// neighbouring sizes: 1 is linear, 2 quadratic. The time is the process's CPU time, so that a
// busy machine's other work does not count as the markers' own.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "HidTxtCommands.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHDatabase.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHTextModel.h"
#include "layouthost/testing.h"

namespace {

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

lh::WideString Wide(const std::string& s)
{
    return lh::WideString(s.begin(), s.end());
}

lh::WideString ParagraphText(long p)
{
    return Wide("Product number " + std::to_string(p) + " in the list");
}

// A fresh document with one story of `paragraphs` paragraphs.
lh::UIDRef NewStory(long paragraphs)
{
    lh::Database* db = lh::Application::Get().NewDocument("bench");
    lh::UID layer = lh::Application::Get().ViewOf(db)->ActiveSpreadLayer();
    lh::UID frame = lh::CreateTextFrame(*db, layer, {10, 10, 500, 700});
    lh::UID story = db->Get(frame)->story;
    lh::WideString text;
    for (long p = 0; p < paragraphs; ++p)
        text += (p > 0 ? u"\r" : u"") + ParagraphText(p);
    lh::InsertText(*db, story, 0, text);
    return {db, story};
}

// Makes `markers` markers (an open and a close around each paragraph's text) and answers the
// seconds they took, or a negative number when one failed.
double MakeMarkers(long markers)
{
    lh_testing::ResetHost();
    RegisterHiddenText();
    const long links = markers / 2;
    lh::UIDRef story = NewStory(links);
    HidTxtCommands commands;
    double start = Now();
    lh::BeginCommandSequence("Load");
    int32_t at = 0;
    bool ok = true;
    for (long p = 0; p < links && ok; ++p) {
        const int32_t length = static_cast<int32_t>(ParagraphText(p).size());
        const int32_t marks[] = {at, at + length + 1};
        const lh::WideString texts[] = {Wide("VODT:link" + std::to_string(p)), Wide("VOD4")};
        for (int m = 0; m < 2 && ok; ++m) {
            std::unique_ptr<HidTxtModel> made = commands.Create(story, marks[m]);
            ok = made != nullptr && commands.ModifyHiddenText(made.get(), texts[m]) == lh::kSuccess;
        }
        at += length + 2 + 1;  // the text, its two anchors and the return
    }
    lh::EndCommandSequence();
    double seconds = Now() - start;
    if (ok && lh::OwnedItemAnchors(*story.db, story.uid).size() != static_cast<size_t>(links * 2))
        ok = false;
    UnregisterHiddenText();
    lh_testing::ResetHost();
    return ok ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<long> sizes;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--rounds=", 0) == 0)
            rounds = std::atoi(arg.c_str() + 9);
        else
            sizes.push_back(std::atol(arg.c_str()));
    }
    if (sizes.empty())
        sizes = {1000, 4000, 16000};
    if (rounds < 1)
        rounds = 1;
    std::vector<double> medians;
    for (long n : sizes) {
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r) {
            double t = MakeMarkers(n);
            if (t < 0) {
                std::fprintf(stderr, "making %ld markers failed\n", n);
                return 1;
            }
            times.push_back(t);
        }
        std::sort(times.begin(), times.end());
        medians.push_back(times[times.size() / 2]);
        std::printf("%6ld markers: %9.4f s (median of %d), %7.2f us a marker\n", n, medians.back(), rounds,
                    medians.back() * 1e6 / static_cast<double>(n));
        std::fflush(stdout);
    }
    for (size_t i = 1; i < sizes.size(); ++i)
        std::printf("exponent %ld -> %ld: %.2f\n", sizes[i - 1], sizes[i],
                    std::log(medians[i] / medians[i - 1]) / std::log(static_cast<double>(sizes[i]) / static_cast<double>(sizes[i - 1])));
    return 0;
}
