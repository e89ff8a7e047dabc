// bench_host_window.cpp — the main window's whole road as a user takes it: a generated document
// of picture boxes whose pictures are gone (qm_examplegen bench), preferences that name the
// tree as the search folder (qm_jobprefs), and the example job's script played by the layout
// host program with the plug-in loaded: open, answer the message, press relink, choose
// "Main Window...", save, quit. The host runs as a whole process on the real toolkit binding;
// its CPU time (user and system, from wait4) is what is measured. In the same run, the same
// tree walked by find(1), and bench_whole_job on the same job (the job in one process, without
// the window), whose own job line is quoted. Every round plays the script, walks the tree and
// runs bench_whole_job one after the other, and the host's ratio to the job is taken round by
// round, so that a machine whose speed drifts during the run moves both sides of a ratio alike;
// the median of those ratios is given. The host starts from fresh memory each time while the
// job's median round reuses memory its earlier rounds freed, so each round also takes the
// host's ratio to bench_whole_job's first round (its job on fresh memory, as the host's).
// The example job's settings turn on the picture information pass and the previews, which
// bench_whole_job's job leaves off; every round also plays the job with preferences that leave
// them off too (qm_jobprefs --job-only: the script then presses Search and Relink itself), so
// that one ratio compares the same work. Every round checks that the transcript holds one
// Relink line for each picture present in the tree.
//
// What the host does around the job, which bench_whole_job leaves out, is played on its own in
// every round too: the host started with the plug-in and quit at once, and the host that opens
// the document, saves it and quits without the window. Their ratios to the job, and the road's
// with the job's settings less the second, say how much of the road's ratio is the host's own.
//
// With QM_BENCH_BASELINE_LIBS set to a folder of other builds of the host's shared libraries
// (the toolkit stand-in before a change, say), each round also plays the script with those
// libraries first on the library path, so a change is measured against its baseline in one run.
// QM_BENCH_BASELINE_HOST names instead a folder that holds a whole other build of the host: the
// program `layouthost`, its shared libraries and its `Plug-Ins` folder; that build plays the
// script as the baseline.
//
//   bench_host_window [boxes files present]     (default 2000 20000 1500)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRounds = 5;

struct Child {
    bool ok = false;
    double cpu = 0;  // user + system seconds
    long maxRssKb = 0;
};

// Runs the program with the arguments (no shell), in the folder given (none: ours), with the
// extra environment entries, its output to the file given (none: /dev/null).
Child Spawn(const std::vector<std::string>& args, const std::string& folder, const std::vector<std::string>& extraEnv,
            const std::string& output = "")
{
    Child result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.empty() ? "/dev/null" : output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<std::string> own(args);
    std::vector<char*> argv;
    for (std::string& a : own)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);  // later entries lose: getenv takes the first
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        fprintf(stderr, "cannot start %s\n", argv[0]);
        return result;
    }
    int status = 0;
    struct rusage use {};
    if (wait4(pid, &status, 0, &use) != pid)
        return result;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.cpu = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                 static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    result.maxRssKb = use.ru_maxrss;
    return result;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// "median m (low to high)" of the values, which are not empty.
std::string Spread(const std::vector<double>& v)
{
    std::vector<double> sorted(v);
    std::sort(sorted.begin(), sorted.end());
    char text[96];
    snprintf(text, sizeof text, "median %.2f (%.2f to %.2f)", Median(v), sorted.front(), sorted.back());
    return text;
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

bool CopyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in && static_cast<bool>(out);
}

long CountLines(const std::string& path, const std::string& prefix)
{
    std::ifstream in(path);
    long n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            ++n;
    return n;
}

std::string LineStarting(const std::string& path, const std::string& prefix)
{
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line;
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string boxes = argc > 3 ? argv[1] : "2000";
    const std::string files = argc > 3 ? argv[2] : "20000";
    const std::string present = argc > 3 ? argv[3] : "1500";
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/qm_bench_host_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::string home = pattern;
    const std::string job = home + "/job";
    const std::string prefsFolder = home + "/prefs/HARROWBY/InDesignCS4";
    int status = 1;
    auto removeAll = [&] { Spawn({"/bin/rm", "-rf", home}, "", {}); };

    if (!Spawn({QM_EXAMPLEGEN, "bench", job, boxes, files, present}, "", {}).ok) {
        fprintf(stderr, "cannot generate the job under %s\n", job.c_str());
        removeAll();
        return 1;
    }
    Spawn({"/bin/mkdir", "-p", prefsFolder, home + "/temp"}, "", {});
    const std::string jobPrefsFolder = home + "/prefs-job/HARROWBY/InDesignCS4";
    Spawn({"/bin/mkdir", "-p", jobPrefsFolder}, "", {});
    if (!Spawn({QM_JOBPREFS, prefsFolder + "/Quillmoor.prf", job + "/Tree"}, "", {}).ok ||
        !Spawn({QM_JOBPREFS, "--job-only", jobPrefsFolder + "/Quillmoor.prf", job + "/Tree"}, "", {}).ok) {
        fprintf(stderr, "cannot write the preferences\n");
        removeAll();
        return 1;
    }
    CopyFile(job + "/Bench.lhd", home + "/before.lhd");
    // The host takes the script's paths from the script's folder.
    WriteFile(job + "/job.script",
              "open Bench.lhd\nreply 1\npress 8\nmenu Main:Plugin_Menu:Quillmoor:Main Window...\nidle 60\nsave\nquit\n");
    const std::vector<std::string> env = {"TZ=UTC", "LC_ALL=C", "QM_PREFS_DIR=" + home + "/prefs",
                                          "QM_TEMP_DIR=" + home + "/temp"};
    // With the job's settings the window waits for Search (12) and Relink (8); the message
    // that names the pictures no file was found for is answered.
    WriteFile(job + "/job-only.script",
              "open Bench.lhd\npress 12\npress 8\nreply 1\nmenu Main:Plugin_Menu:Quillmoor:Main Window...\nidle "
              "60\nsave\nquit\n");
    // The host's own work around the job: starting with the plug-in and quitting; opening the
    // document, saving it and quitting.
    WriteFile(job + "/start.script", "quit\n");
    WriteFile(job + "/open-save.script", "open Bench.lhd\nsave\nquit\n");
    std::vector<std::string> jobEnv(env);
    jobEnv[2] = "QM_PREFS_DIR=" + home + "/prefs-job";
    const long wanted = atol(present.c_str()) < atol(boxes.c_str()) ? atol(present.c_str()) : atol(boxes.c_str());
    // The main window's modal loop runs a pass for each step of the job: room for every box
    // and file many times over, so that only a job that never ends gives up.
    const std::string modalPasses = std::to_string(100000 + 20 * (atol(boxes.c_str()) + atol(files.c_str())));

    const char* baselineHost = getenv("QM_BENCH_BASELINE_HOST");
    const char* baselineLibs = baselineHost != nullptr && baselineHost[0] != 0 ? baselineHost
                                                                               : getenv("QM_BENCH_BASELINE_LIBS");
    const bool wholeBaseline = baselineLibs == baselineHost;
    std::vector<std::string> baselineEnv(env);
    if (baselineLibs != nullptr && baselineLibs[0] != 0)
        baselineEnv.push_back(std::string("LD_LIBRARY_PATH=") + baselineLibs);
    // One play of the script by the host under test, or the baseline's; false when the host
    // failed or relinked other than it should.
    auto play = [&](const std::vector<std::string>& withEnv, int round, Child& h,
                    const std::string& script = "job.script", long relinks = -1) {
        if (relinks < 0)
            relinks = wanted;
        CopyFile(home + "/before.lhd", job + "/Bench.lhd");
        const std::string transcript = home + "/transcript.txt";
        const bool baselineHostPlays = wholeBaseline && withEnv.size() > env.size();
        const std::string program = baselineHostPlays ? std::string(baselineHost) + "/layouthost" : QM_LAYOUTHOST;
        const std::string plugins = baselineHostPlays ? std::string(baselineHost) + "/Plug-Ins" : QM_PLUGINS_DIR;
        h = Spawn({program, "--plugins", plugins, "--modal-passes", modalPasses, "--script", job + "/" + script,
                   "--transcript", transcript},
                  job, withEnv);
        long lines = CountLines(transcript, "command Relink ");
        if (!h.ok || lines != relinks) {
            fprintf(stderr, "round %d: the host %s, %ld Relink lines, %ld wanted\n", round + 1,
                    h.ok ? "ended well" : "failed", lines, relinks);
            return false;
        }
        return true;
    };

    // One run of bench_whole_job on the job: false when it failed; else the CPU seconds of
    // its job line (the median round) and of its first round's job.
    const std::string wholeOut = home + "/whole_job.txt";
    auto wholeJob = [&](double& median, double& first) {
        CopyFile(home + "/before.lhd", job + "/Bench.lhd");
        Child w = Spawn({QM_WHOLE_JOB, boxes, files, present, job}, "", {}, wholeOut);
        const std::string jobLine = LineStarting(wholeOut, "  job ");
        const std::string firstLine = LineStarting(wholeOut, "  first ");
        if (!w.ok || jobLine.empty() || firstLine.empty())
            return false;
        median = atof(jobLine.c_str() + 6);
        first = atof(firstLine.c_str() + 8);
        return median > 0 && first > 0;
    };

    std::vector<double> host, baseline, find, whole, wholeFirst, ratios, firstRatios, baselineRatios, baselineFirstRatios,
        overBaseline, hostJobOnly, jobOnlyRatios, jobOnlyFirstRatios, started, openSaved, startRatios, openSaveRatios,
        beyondOwnRatios;
    long relinked = -1, peakKb = 0;
    bool ok = true;
    for (int round = 0; round < kRounds && ok; ++round) {
        Child h;
        if (baselineEnv.size() > env.size()) {
            if (!play(baselineEnv, round, h)) {
                ok = false;
                break;
            }
            baseline.push_back(h.cpu);
        }
        if (!play(env, round, h)) {
            ok = false;
            break;
        }
        relinked = wanted;
        host.push_back(h.cpu);
        Child j;
        if (!play(jobEnv, round, j, "job-only.script")) {
            ok = false;
            break;
        }
        hostJobOnly.push_back(j.cpu);
        Child s, o;
        if (!play(jobEnv, round, s, "start.script", 0) || !play(jobEnv, round, o, "open-save.script", 0)) {
            ok = false;
            break;
        }
        started.push_back(s.cpu);
        openSaved.push_back(o.cpu);
        if (!baseline.empty())
            overBaseline.push_back(h.cpu / baseline.back());
        peakKb = std::max(peakKb, h.maxRssKb);
        Child f = Spawn({"/usr/bin/find", job + "/Tree", "-printf", "%h %f %n %m\n"}, "", {});
        if (!f.ok) {
            ok = false;
            break;
        }
        find.push_back(f.cpu);
        double inProcess = 0, inProcessFirst = 0;
        if (wholeJob(inProcess, inProcessFirst)) {
            whole.push_back(inProcess);
            wholeFirst.push_back(inProcessFirst);
            ratios.push_back(h.cpu / inProcess);
            firstRatios.push_back(h.cpu / inProcessFirst);
            jobOnlyRatios.push_back(j.cpu / inProcess);
            jobOnlyFirstRatios.push_back(j.cpu / inProcessFirst);
            startRatios.push_back(s.cpu / inProcess);
            openSaveRatios.push_back(o.cpu / inProcess);
            beyondOwnRatios.push_back((j.cpu - o.cpu) / inProcess);
            if (!baseline.empty()) {
                baselineRatios.push_back(baseline.back() / inProcess);
                baselineFirstRatios.push_back(baseline.back() / inProcessFirst);
            }
        }
    }
    if (ok) {
        printf("host window: %s boxes, %s files, %s present; %ld Relink lines in the transcript\n", boxes.c_str(),
               files.c_str(), present.c_str(), relinked);
        printf("CPU seconds, median of %d rounds:\n", kRounds);
        printf("  layouthost  %8.3f   (peak resident size %.1f MB)\n", Median(host),
               static_cast<double>(peakKb) / 1024.0);
        if (!baseline.empty())
            printf("  baseline    %8.3f   (%s from %s)\nhost / baseline: %.3f; round by round: %s\n",
                   Median(baseline), wholeBaseline ? "host, libraries and plug-ins" : "libraries", baselineLibs,
                   Median(baseline) > 0 ? Median(host) / Median(baseline) : 0.0, Spread(overBaseline).c_str());
        printf("  layouthost with the job's settings (no information pass, no previews)  %8.3f\n",
               Median(hostJobOnly));
        printf("  host started and quit at once  %8.3f; the document opened, saved and quit  %8.3f\n",
               Median(started), Median(openSaved));
        printf("  find        %8.3f\n", Median(find));
        printf("host / find: %.2f\n", Median(find) > 0 ? Median(host) / Median(find) : 0.0);
        if (whole.size() == host.size()) {
            printf("bench_whole_job on the same job, job in one process: %.3f (median round), %.3f (first round)\n",
                   Median(whole), Median(wholeFirst));
            printf("host / whole job, round by round: %s\n", Spread(ratios).c_str());
            printf("host / whole job's first round (both on fresh memory), round by round: %s\n",
                   Spread(firstRatios).c_str());
            printf("host with the job's settings / whole job, round by round: %s\n", Spread(jobOnlyRatios).c_str());
            printf("host with the job's settings / whole job's first round, round by round: %s\n",
                   Spread(jobOnlyFirstRatios).c_str());
            printf("host started and quit / whole job, round by round: %s\n", Spread(startRatios).c_str());
            printf("host that opens, saves and quits / whole job, round by round: %s\n",
                   Spread(openSaveRatios).c_str());
            printf("(host with the job's settings - host that opens, saves and quits) / whole job, round by round: %s\n",
                   Spread(beyondOwnRatios).c_str());
            if (!baselineRatios.empty()) {
                printf("baseline / whole job, round by round: %s\n", Spread(baselineRatios).c_str());
                printf("baseline / whole job's first round, round by round: %s\n", Spread(baselineFirstRatios).c_str());
            }
        } else {
            printf("bench_whole_job could not run\n");
        }
        status = 0;
    }
    removeAll();
    return status;
}
