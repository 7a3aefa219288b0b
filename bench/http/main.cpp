// Times our HTTP client against curl on a loopback server, in the same run:
//   1. a blocking GET of a 64 MiB body vs "curl -s -o /dev/null";
//   2. a multipart upload of a 16 MiB file vs "curl -F";
//   3. the peak memory of a process that does only the 64 MiB GET, against the body's size.
// For context it also times curl keeping the body in memory (a file in /dev/shm), since our client
// must hold the whole body while "curl -o /dev/null" throws it away.
// Each is run 5 times, alternating, and the medians are compared. Our client is timed twice: as a
// process of its own doing only the exchange (like curl), and inside this process (the exchange
// alone, without starting a program).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "loopbackserver.h"
#include "net/blockinghttpconnection.h"
#include "net/netcache.h"

extern char** environ;

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kGetBytes = 64 * 1024 * 1024;
constexpr qsizetype kUploadBytes = 16 * 1024 * 1024;
constexpr int kRuns = 5;

struct Run {
    double seconds = 0;
    // User and system time of the program itself.
    double cpuSeconds = 0;
    int status = -1;
};

// Runs a program, returning its wall time, its processor time and its exit status.
Run Spawn(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    Run run;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return run;
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One exchange of ours; false when it did not deliver what was expected.
bool OurGet(const QString& url, qsizetype expected)
{
    CBlockingHttpConnection connection;
    connection.Prepare(CHttpConnection::kGet, url, u"Bench"_s, 0, nullptr, -1);
    return connection.Request(false, QString(), 0, false, false) &&
           connection.ResponseBody().size() == expected;
}

bool OurUpload(const QString& url, const QString& file)
{
    CBlockingHttpConnection connection;
    connection.Prepare(CHttpConnection::kPost, url, u"Bench"_s, 0, nullptr, -1);
    connection.SetFormField(u"title"_s, u"bench"_s);
    connection.AddFilePart(file, u"photo"_s, CHttpConnection::ImageJpeg);
    return connection.Request(false, QString(), 0, false, false) && connection.ResponseBody() == "Status=OK";
}

// The child modes: "--get url bytes", "--post url file", "--idle".
int RunChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir cacheDir;
    // Never the member's own download cache.
    SetNetCache(std::make_unique<CNetCache>(cacheDir.path()));
    const QString mode = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    if (mode == u"--get"_s && argc == 4) {
        ok = OurGet(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
    } else if (mode == u"--post"_s && argc == 4) {
        ok = OurUpload(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    SetNetCache(nullptr);
    // The peak of this program's own memory. (The parent's figure for a child would also count the
    // parent's memory, which the child shares until it starts the program.)
    const char* report = std::getenv("BENCH_HTTP_PEAK_FILE");
    QFile status(u"/proc/self/status"_s);
    if (report != nullptr && status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:")) {
                QFile out(QString::fromLocal8Bit(report));
                if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                    out.write(line.mid(6).trimmed().split(' ').value(0));
                }
            }
        }
    }
    return ok ? 0 : 1;
}

// The figure a child wrote for its peak memory, in KiB.
double ReadPeak(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toDouble() : 0;
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Series {
    std::vector<double> wall;
    std::vector<double> cpu;
    void Add(const Run& run)
    {
        wall.push_back(run.seconds);
        cpu.push_back(run.cpuSeconds);
    }
};

void PrintRatio(const char* what, const Series& ours, const Series& curl, const char* target)
{
    std::printf("  %-42s wall: ours %7.1f ms, curl %7.1f ms, ratio %.2f (target %s)\n"
                "  %-42s cpu:  ours %7.1f ms, curl %7.1f ms, ratio %.2f\n",
                what, Median(ours.wall) * 1e3, Median(curl.wall) * 1e3, Median(ours.wall) / Median(curl.wall),
                target, "", Median(ours.cpu) * 1e3, Median(curl.cpu) * 1e3,
                Median(ours.cpu) / Median(curl.cpu));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && argv[1][0] == '-' && argv[1][1] == '-') {
        return RunChild(argc, argv);
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    SetNetCache(std::make_unique<CNetCache>(work.path() + u"/cache"_s));
    const std::string self = QCoreApplication::applicationFilePath().toStdString();

    QByteArray body(kGetBytes, '\0');
    for (qsizetype i = 0; i < body.size(); ++i) {
        body[i] = static_cast<char>((i * 131) ^ (i >> 12));
    }
    CLoopbackServer server(body);
    if (server.Port() == 0) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }
    const QString base = u"http://127.0.0.1:"_s + QString::number(server.Port());
    const QString getUrl = base + u"/big.bin"_s;
    const QString postUrl = base + u"/client/clientUpload.cgi"_s;
    const QString uploadPath = work.path() + u"/upload.jpg"_s;
    {
        QFile upload(uploadPath);
        if (!upload.open(QIODevice::WriteOnly) || upload.write(body.left(kUploadBytes)) != kUploadBytes) {
            std::fprintf(stderr, "cannot write the upload file\n");
            return 1;
        }
    }

    const std::string get = getUrl.toStdString();
    const std::string post = postUrl.toStdString();
    const std::string file = uploadPath.toStdString();
    const QString peakFile = work.path() + u"/peak"_s;
    qputenv("BENCH_HTTP_PEAK_FILE", peakFile.toLocal8Bit());

    Series getOurs, getInside, getCurl, getCurlKeeping, postOurs, postInside, postCurl;
    const QTemporaryDir memoryDir(u"/dev/shm/bench_http-XXXXXX"_s);
    const std::string memoryFile =
        memoryDir.isValid() ? memoryDir.filePath(u"body"_s).toStdString() : std::string();
    std::vector<double> peaks;
    Series idle;
    const Run firstIdle = Spawn({self, "--idle"});
    bool ok = firstIdle.status == 0;
    const double idlePeak = ReadPeak(peakFile);
    // Ours and curl take turns, so that a change in the machine's load falls on both.
    for (int run = 0; run < kRuns && ok; ++run) {
        idle.Add(Spawn({self, "--idle"}));
        const Run ours = Spawn({self, "--get", get, std::to_string(kGetBytes)});
        peaks.push_back(ReadPeak(peakFile));
        const Run curl = Spawn({"curl", "-s", "-o", "/dev/null", get});
        // For context: curl keeping the body in memory too, as a file in a memory file system.
        if (!memoryFile.empty()) {
            getCurlKeeping.Add(Spawn({"curl", "-s", "-o", memoryFile, get}));
            std::remove(memoryFile.c_str());
        }
        Run inside;
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = ThreadCpuSeconds();
        ok = OurGet(getUrl, kGetBytes) && ours.status == 0 && curl.status == 0 && ok;
        inside.cpuSeconds = ThreadCpuSeconds() - cpuBefore;
        inside.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        getOurs.Add(ours);
        getCurl.Add(curl);
        getInside.Add(inside);

        const Run oursUp = Spawn({self, "--post", post, file});
        const Run curlUp =
            Spawn({"curl", "-s", "-o", "/dev/null", "-F", "photo=@" + file + ";type=image/jpeg", post});
        const bool curlSent = server.LastUploadBytes() > kUploadBytes;
        timer.restart();
        const double cpuBeforeUp = ThreadCpuSeconds();
        ok = OurUpload(postUrl, uploadPath) && oursUp.status == 0 && curlUp.status == 0 && curlSent && ok;
        inside.cpuSeconds = ThreadCpuSeconds() - cpuBeforeUp;
        inside.seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        postOurs.Add(oursUp);
        postCurl.Add(curlUp);
        postInside.Add(inside);
    }
    if (!ok) {
        std::fprintf(stderr, "an exchange failed; no figures\n");
        return 1;
    }

    std::printf("bench/http: loopback server, medians of %d runs; ours as a program of its own (like curl) "
                "and the exchange alone inside a running program\n",
                kRuns);
    PrintRatio("GET 64 MiB, program", getOurs, getCurl, "<= 1.3");
    PrintRatio("GET 64 MiB, exchange alone", getInside, getCurl, "<= 1.3");
    if (!getCurlKeeping.wall.empty()) {
        PrintRatio("GET 64 MiB, exchange alone, vs curl -o shm", getInside, getCurlKeeping, "context");
    }
    PrintRatio("multipart upload 16 MiB, program", postOurs, postCurl, "<= 1.5");
    PrintRatio("multipart upload 16 MiB, exchange alone", postInside, postCurl, "<= 1.5");
    const double peakMiB = Median(peaks) / 1024.0;
    const double bodyMiB = static_cast<double>(kGetBytes) / (1024.0 * 1024.0);
    std::printf("  peak memory of the 64 MiB GET program: %.1f MiB = %.2f x body (target <= 2.5); "
                "the same program doing nothing: %.1f MiB\n",
                peakMiB, peakMiB / bodyMiB, idlePeak / 1024.0);
    std::printf("  the same program doing nothing (its start-up and exit): wall %.1f ms, cpu %.1f ms\n",
                Median(idle.wall) * 1e3, Median(idle.cpu) * 1e3);
    SetNetCache(nullptr);
    return 0;
}
