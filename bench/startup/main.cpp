// Times the desktop client's start: from the process start to the moment its introduction window is
// mapped on the X display, against a minimal Qt Widgets program that shows one dialog, in the same
// run. Each program starts with a fresh home (no settings, so the introduction is due), alternating,
// kRuns times; the medians and their ratio are printed. The client's introduction comes 50 ms after
// its main window was created, by design; that wait is part of what is timed, so the time to the main
// window is printed as well.
//
//   bench_startup            (needs DISPLAY; under xvfb-run when there is no desktop)
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

constexpr int kRuns = 7;
constexpr double kTimeoutSeconds = 20;

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The window's title, as the program set it (WM_NAME).
std::string TitleOf(Display* display, Window window)
{
    XTextProperty property{};
    std::string title;
    if (XGetWMName(display, window, &property) && property.value) {
        title.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
    }
    return title;
}

// Starts the program with a fresh home of its own and returns the seconds until a top-level window with the
// title is mapped; -1 when it never is.
double TimeToWindow(Display* display, const char* program, const std::vector<std::string>& arguments,
                    const std::string& title)
{
    char folder[] = "/tmp/bench-startup-XXXXXX";
    if (!mkdtemp(folder)) {
        return -1;
    }
    const std::string root = folder;
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0 &&
            entry.rfind("QT_QPA_PLATFORM=", 0) != 0) {
            environment.push_back(entry);
        }
    }
    environment.push_back("HOME=" + root);
    environment.push_back("XDG_CONFIG_HOME=" + root + "/config");
    environment.push_back("XDG_CACHE_HOME=" + root + "/cache");
    environment.push_back("XDG_RUNTIME_DIR=" + root);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argvStrings) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // Every window mapped on the root from now on is reported.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    const double start = Now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv.data(), envp.data()) != 0) {
        std::fprintf(stderr, "bench_startup: cannot start %s\n", program);
        return -1;
    }
    double elapsed = -1;
    while (Now() - start < kTimeoutSeconds && elapsed < 0) {
        while (XPending(display) > 0) {
            XEvent event{};
            XNextEvent(display, &event);
            if (event.type == MapNotify && TitleOf(display, event.xmap.window) == title) {
                elapsed = Now() - start;
                break;
            }
        }
        if (elapsed < 0) {
            usleep(500);
        }
    }
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return elapsed;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_startup: no X display (run it under xvfb-run)\n");
        return 1;
    }
    // The client reaches no service before the introduction; this address refuses at once anyway.
    const std::vector<std::string> clientArguments{"-service=127.0.0.1:1", "-web=http://127.0.0.1:1"};
    std::vector<double> client;
    std::vector<double> reference;
    std::vector<double> frame;
    for (int run = 0; run < kRuns; ++run) {
        const double r = TimeToWindow(display, REFERENCE_PROGRAM, {}, "Reference dialog");
        const double c = TimeToWindow(display, ALBREVO_PROGRAM, clientArguments, "Albrevo Assistant");
        const double f =
            TimeToWindow(display, ALBREVO_PROGRAM, clientArguments, "Albrevo Assistant by Velmora");
        if (r < 0 || c < 0 || f < 0) {
            std::fprintf(stderr, "bench_startup: a window did not appear within %.0f s\n", kTimeoutSeconds);
            return 1;
        }
        reference.push_back(r);
        client.push_back(c);
        frame.push_back(f);
    }
    const double c = Median(client);
    const double r = Median(reference);
    std::printf(
        "startup: albrevo to the introduction %.1f ms, one Qt dialog %.1f ms (medians of %d): ratio %.2f "
        "(target <= 1.5)\n",
        c * 1000, r * 1000, kRuns, c / r);
    // For context: the main window, which the introduction follows 50 ms after its creation.
    std::printf("startup: albrevo to its main window %.1f ms: ratio %.2f\n", Median(frame) * 1000,
                Median(frame) / r);
    XCloseDisplay(display);
    return 0;
}
