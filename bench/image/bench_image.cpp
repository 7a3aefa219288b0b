// Times the image core and a reference tool in the same run on a synthetic 4000 x 3000 photo made
// by ImageMagick, and prints median ratios (ours / reference; below 1 means we are faster):
//   - Load + SaveJpeg(75) against djpeg | cjpeg -quality 75, in wall time and in processor time;
//   - Resample(1024, 768) against convert -filter Box -resize 1024x768!;
//   - ReduceColors(236) against convert +dither -colors 236;
//   - Rotate, FlipVertical and Crop against one memcpy of the pixel block;
//   - peak memory of load, rotate and save against the decoded picture's size.
// ImageMagick's times are taken on its own memory-mapped cache format, less the time it needs to
// read that file and start, so that both sides are timed on the operation itself.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "../benchtiming.h"
#include "image/imageholder.h"
#include "image/secraster.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

struct Times {
    double wall = 0;
    double cpu = 0;
};

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double ProcessCpu()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double ChildrenCpu()
{
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    return double(children.ru_utime.tv_sec + children.ru_stime.tv_sec) +
           double(children.ru_utime.tv_usec + children.ru_stime.tv_usec) / 1e6;
}

// Times our own code (processor time of this process).
Times TimeOurs(const std::function<void()>& prepare, const std::function<void()>& work)
{
    prepare();
    const double cpu = ProcessCpu();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {Seconds(std::chrono::steady_clock::now() - start), ProcessCpu() - cpu};
}

// Times a shell command (processor time of its processes).
Times TimeShell(const QString& command)
{
    const double cpu = ChildrenCpu();
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.toLocal8Bit().constData());
    const Times t{Seconds(std::chrono::steady_clock::now() - start), ChildrenCpu() - cpu};
    if (status != 0) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(command));
        std::exit(1);
    }
    return t;
}

struct Series {
    std::vector<double> wall;
    std::vector<double> cpu;
    void Add(Times t)
    {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    double Wall() const { return Median(wall); }
    double Cpu() const { return Median(cpu); }
};

void PrintRatio(const char* what, double ours, double reference, const char* target)
{
    std::printf("%-44s ours %8.1f ms  reference %8.1f ms  ratio %5.2f  (target %s)\n", what, ours * 1000,
                reference * 1000, ours / reference, target);
}

long StatusKilobytes(const char* field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

// Runs in a fresh process: load, rotate and save, and prints how far the resident size rose.
int MeasurePeakMemory(const QString& photo, const QString& output)
{
    const long before = StatusKilobytes("VmRSS:");
    CImageHolder holder;
    if (!holder.Load(photo) || !holder.Rotate(true) || !holder.SaveJpeg(output, 75)) {
        return 1;
    }
    const long peak = StatusKilobytes("VmHWM:");
    std::printf("%ld\n", peak - before);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments[1] == u"--peak-memory") {
        return MeasurePeakMemory(arguments[2], arguments[3]);
    }
    const int runs = arguments.size() > 1 ? std::max(1, arguments[1].toInt()) : 5;

    QTemporaryDir dir;
    const QString photo = dir.filePath(u"photo.jpg"_s);
    const QString cache = dir.filePath(u"photo.mpc"_s);
    std::printf("Making a %d x %d plasma photo...\n", kWidth, kHeight);
    TimeShell(u"convert -seed 7 -size %1x%2 plasma: -quality 92 '%3' && convert '%3' '%4'"_s.arg(kWidth)
                  .arg(kHeight)
                  .arg(photo, cache));

    CImageHolder original;
    if (!original.Load(photo)) {
        std::fprintf(stderr, "cannot load the photo\n");
        return 1;
    }
    const SECRaster& decoded = *original.Image();
    const size_t blockSize = decoded.PixelBlock().Size();
    std::printf("Decoded: %d x %d, %zu bytes; %d runs, medians\n\n", decoded.Width(), decoded.Height(),
                blockSize, runs);

    Series ours;
    Series reference;
    CImageHolder holder;
    const QString ourOutput = dir.filePath(u"ours.jpg"_s);
    const QString referenceOutput = dir.filePath(u"reference.jpg"_s);
    for (int i = 0; i < runs; ++i) {
        ours.Add(TimeOurs([] {},
                          [&] {
                              holder.Load(photo);
                              holder.SaveJpeg(ourOutput, 75);
                          }));
        reference.Add(TimeShell(u"djpeg '%1' | cjpeg -quality 75 > '%2'"_s.arg(photo, referenceOutput)));
    }
    PrintRatio("Load + SaveJpeg vs djpeg | cjpeg (wall)", ours.Wall(), reference.Wall(), "<= 1.1");
    PrintRatio("Load + SaveJpeg vs djpeg | cjpeg (processor)", ours.Cpu(), reference.Cpu(), "<= 1.1");

    // ImageMagick: the operation less reading its cache file and starting up.
    auto magick = [&](const QString& operation) {
        Series withOperation;
        Series readOnly;
        for (int i = 0; i < runs; ++i) {
            withOperation.Add(TimeShell(u"convert '%1' %2 null:"_s.arg(cache, operation)));
            readOnly.Add(TimeShell(u"convert '%1' null:"_s.arg(cache)));
        }
        return withOperation.Wall() - readOnly.Wall();
    };
    Series resample;
    for (int i = 0; i < runs; ++i) {
        resample.Add(TimeOurs([&] { holder.CopyFrom(original); }, [&] { holder.Resample(1024, 768); }));
    }
    PrintRatio("Resample 1024 x 768 vs convert -filter Box", resample.Wall(),
               magick(u"-filter Box -resize 1024x768!"_s), "<= 1.0");
    Series reduce;
    for (int i = 0; i < runs; ++i) {
        reduce.Add(TimeOurs([&] { holder.CopyFrom(original); }, [&] { holder.ReduceColors(236); }));
    }
    PrintRatio("ReduceColors(236) vs convert +dither -colors", reduce.Wall(),
               magick(u"+dither -colors 236"_s), "<= 1.0");

    // Memory-bound work against one copy of the pixel block between two buffers already in memory.
    std::vector<uint8_t> from(blockSize, 1);
    std::vector<uint8_t> to(blockSize, 2);
    Series copy;
    for (int i = 0; i < runs; ++i) {
        copy.Add(TimeOurs([] {}, [&] { std::memcpy(to.data(), from.data(), blockSize); }));
    }
    Series rotate;
    Series flip;
    Series crop;
    for (int i = 0; i < runs; ++i) {
        rotate.Add(TimeOurs([&] { holder.CopyFrom(original); }, [&] { holder.Rotate(true); }));
        flip.Add(TimeOurs([&] { holder.CopyFrom(original); }, [&] { holder.Flip(false, true); }));
        crop.Add(TimeOurs([&] { holder.CopyFrom(original); }, [&] { holder.Crop(100, 100, 3901, 2900); }));
    }
    // Processor time as well: other work on the machine stretches a long operation's wall time more
    // than a short copy's.
    PrintRatio("Rotate vs memcpy (wall)", rotate.Wall(), copy.Wall(), "<= 10");
    PrintRatio("Rotate vs memcpy (processor)", rotate.Cpu(), copy.Cpu(), "<= 10");
    PrintRatio("FlipVertical vs memcpy (wall)", flip.Wall(), copy.Wall(), "<= 10");
    PrintRatio("FlipVertical vs memcpy (processor)", flip.Cpu(), copy.Cpu(), "<= 10");
    PrintRatio("Crop vs memcpy (wall)", crop.Wall(), copy.Wall(), "<= 10");
    PrintRatio("Crop vs memcpy (processor)", crop.Cpu(), copy.Cpu(), "<= 10");

    QProcess child;
    child.start(app.applicationFilePath(), {u"--peak-memory"_s, photo, dir.filePath(u"memory.jpg"_s)});
    child.waitForFinished(-1);
    const double risenBytes = child.readAllStandardOutput().trimmed().toDouble() * 1024;
    std::printf("%-44s %.1f MB over a %.1f MB picture: %.2f x  (target <= 3)\n",
                "Peak memory of load, rotate, save", risenBytes / 1e6, double(blockSize) / 1e6,
                risenBytes / double(blockSize));
    return 0;
}
