/*
 * Runs the built service binary as a child process for tests. Start fills the data folder once
 * from a demo template when asked to, and Launch then starts the binary with port 0 and
 * --print-port and takes the first line of its output as the port. Stop sends SIGTERM and counts
 * anything but a normal exit with code 0 as failure. The demo template is seeded by a second,
 * non-demo instance into a staging folder, which is renamed into place under a lock file shared by
 * parallel test processes. Send, Get, InjectFault and ClearFaults speak raw HTTP to the port
 * found.
 */
#include "velmoraserviceprocess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QUrl>

namespace {

// Start-up takes about a second; a sanitizer build on a busy machine needs far longer.
constexpr int kStartTimeoutMs = 120000;
// A stop that overruns this is followed by SIGKILL and another wait of the same length.
constexpr int kStopTimeoutMs = 30000;

// Copies a folder with everything in it; false when any file could not be copied.
bool CopyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to)) {
        return false;
    }
    QDirIterator items(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (items.hasNext()) {
        const QFileInfo item(items.next());
        // The path is rebuilt relative to the source, so from/a/b.jpg becomes to/a/b.jpg.
        const QString target = to + u'/' + QDir(from).relativeFilePath(item.filePath());
        // QFile::copy does not overwrite, so a target file that already exists also counts as
        // failure.
        if (item.isDir() ? !QDir().mkpath(target) : !QFile::copy(item.filePath(), target)) {
            return false;
        }
    }
    return true;
}

// What the demo data depends on beyond the seeding options: the service binary and the day (demo
// dates may follow the clock).
QString BuildKey()
{
    const QFileInfo binary(CVelmoraServiceProcess::BinaryPath());
    const QByteArray identity = QByteArray::number(binary.size()) + ' ' +
                                QByteArray::number(binary.lastModified().toMSecsSinceEpoch()) + ' ' +
                                QDate::currentDate().toString(Qt::ISODate).toLatin1();
    // The first 16 hex digits of the SHA-1 of size, modification time and date. A rebuilt binary
    // or a new day gives a new key and so a new template.
    return QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(16));
}

} // namespace

CVelmoraServiceProcess::CVelmoraServiceProcess() : CVelmoraServiceProcess(Options()) {}

CVelmoraServiceProcess::CVelmoraServiceProcess(Options options) : m_options(std::move(options))
{
    if (m_options.dataFolder.isEmpty()) {
        // The temporary folder goes with the fixture. Its data subfolder is not created here, so
        // the demo copy finds no existing target.
        m_ownFolder = std::make_unique<QTemporaryDir>();
        m_dataFolder = m_ownFolder->path() + QStringLiteral("/data");
    } else {
        m_dataFolder = m_options.dataFolder;
    }
}

CVelmoraServiceProcess::~CVelmoraServiceProcess()
{
    // The destructor cannot report a failed stop; a test wanting the exit checked calls Stop
    // itself.
    Stop();
}

QString CVelmoraServiceProcess::BinaryPath()
{
    return QStringLiteral(ALBREVO_BINARY_DIR "/service/velmora-service");
}

bool CVelmoraServiceProcess::IsRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

// The one option that changes what the demo seeds: how many photos its full free album gets.
QString FreePhotoLimit(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--free-photo-limit"));
    // The value that follows the flag, or "10" when the flag is missing or is the last argument;
    // {"--free-photo-limit", "25"} gives "25".
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QStringLiteral("10");
}

QString CVelmoraServiceProcess::DemoTemplate(const QString& freePhotoLimit, QString& error)
{
    const QString root = QStringLiteral(ALBREVO_BINARY_DIR "/tests/velmora-demo");
    const QString build = BuildKey();
    // For example <root>/<key>-free10, one template per build key and limit.
    const QString folder = root + u'/' + build + QStringLiteral("-free") + freePhotoLimit;
    if (QFileInfo::exists(folder)) {
        return folder;
    }
    QDir().mkpath(root);
    QLockFile lock(root + QStringLiteral("/.lock"));
    // Seeding can take long in slow builds, so a lock is not declared stale by its age.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(kStartTimeoutMs)) {
        error = QStringLiteral("the demo template in %1 stayed locked").arg(root);
        return {};
    }
    // Checked again under the lock: another process may have finished seeding while this one
    // waited.
    if (QFileInfo::exists(folder)) {
        return folder;
    }
    // Templates of earlier builds and days go; the new one appears whole or not at all.
    for (const QString& old : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Only templates of other keys are removed, so this build's templates for other limits
        // stay.
        if (!old.startsWith(build)) {
            QDir(root + u'/' + old).removeRecursively();
        }
    }
    const QString staging = folder + QStringLiteral(".seeding");
    QDir(staging).removeRecursively();
    // The seeder has seedDemo off, so its Start goes straight to Launch instead of back into
    // DemoTemplate.
    CVelmoraServiceProcess seeder(
        Options{false,
                {QStringLiteral("--seed-demo"), QStringLiteral("--free-photo-limit"), freePhotoLimit},
                staging});
    // The folder appears under its final name only after a clean seeding run, so a reader never
    // sees a half-seeded template; on failure the staging folder is discarded.
    if (!seeder.Start() || !seeder.Stop() || !QDir().rename(staging, folder)) {
        error = QStringLiteral("the demo could not be seeded: ") + seeder.Error();
        QDir(staging).removeRecursively();
        return {};
    }
    return folder;
}

bool CVelmoraServiceProcess::Start()
{
    // A running service is left as it is and reports success, without reseeding.
    if (IsRunning()) {
        return true;
    }
    m_error.clear();
    m_port = 0;
    // m_filled stops a Restart from copying the demo again over what the test changed.
    if (m_options.seedDemo && !m_filled) {
        const QString demo = DemoTemplate(FreePhotoLimit(m_options.arguments), m_error);
        if (demo.isEmpty()) {
            return false;
        }
        // The copy target must not exist yet; an existing folder is reported the same way as a
        // failed copy.
        if (QFileInfo::exists(m_dataFolder) || !CopyFolder(demo, m_dataFolder)) {
            m_error = QStringLiteral("the demo could not be copied into %1").arg(m_dataFolder);
            return false;
        }
        m_filled = true;
    }
    return Launch();
}

bool CVelmoraServiceProcess::Launch()
{
    // Port 0 lets the service choose a free port itself, which removes the race tinyproxy has; the
    // test's own arguments follow the fixed ones.
    const QStringList arguments =
        QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--print-port"),
                    QStringLiteral("--data"), m_dataFolder} +
        m_options.arguments;
    m_process = std::make_unique<QProcess>();
    // The service's own messages, sanitizer reports among them, land in the test's log.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes takes its service along: left running, it would hold the test's output
    // open and keep the test runner waiting until its time-out. (The signal follows the thread that
    // started the service; tests start it on their main thread.)
    m_process->setChildProcessModifier([parent = ::getpid()] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // This runs in the child before exec. If the parent died before the death signal was
        // armed, the parent id has already changed, so the child ends itself.
        if (::getppid() != parent) {
            ::raise(SIGTERM);
        }
    });
    m_process->start(BinaryPath(), arguments);
    if (!m_process->waitForStarted(kStartTimeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(BinaryPath(), m_process->errorString());
        m_process.reset();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // Waits until a complete line has arrived, never past kStartTimeoutMs in total across the
    // waits.
    while (!m_process->canReadLine()) {
        const int left = kStartTimeoutMs - static_cast<int>(timer.elapsed());
        if (left <= 0 || m_process->state() == QProcess::NotRunning || !m_process->waitForReadyRead(left)) {
            // A line may have arrived just as the process ended or the time ran out, so it is
            // still used.
            if (m_process->canReadLine()) {
                break;
            }
            m_error = QStringLiteral("velmora-service did not report its port (exit code %1)")
                          .arg(m_process->exitCode());
            m_process->kill();
            m_process->waitForFinished(kStopTimeoutMs);
            m_process.reset();
            return false;
        }
    }
    bool ok = false;
    // "41235\n" trims to "41235" and gives port 41235; text that is not a number leaves ok false.
    m_port = m_process->readLine().trimmed().toInt(&ok);
    if (!ok || m_port <= 0) {
        m_error = QStringLiteral("velmora-service printed no port");
        // If the process then exits uncleanly, Stop replaces this message with the exit code.
        Stop();
        return false;
    }
    return true;
}

bool CVelmoraServiceProcess::Stop()
{
    if (!m_process) {
        return true;
    }
    // A process that has already exited skips SIGTERM but still has its exit checked below.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(kStopTimeoutMs)) {
            m_process->kill();
            m_process->waitForFinished(kStopTimeoutMs);
            // Even after a successful kill this counts as failure, because the service ignored
            // SIGTERM for the whole timeout.
            m_error = QStringLiteral("velmora-service did not stop on SIGTERM");
            m_process.reset();
            return false;
        }
    }
    // A crash gives CrashExit and a sanitizer report gives a non-zero code; either makes the stop
    // fail.
    const bool clean = m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    if (!clean) {
        m_error = QStringLiteral("velmora-service ended with exit code %1").arg(m_process->exitCode());
    }
    m_process.reset();
    return clean;
}

bool CVelmoraServiceProcess::Restart()
{
    // The data folder and m_filled are kept, so the service comes back on the same data on a new
    // port; a failed stop prevents the start.
    return Stop() && Start();
}

QString CVelmoraServiceProcess::HostPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString CVelmoraServiceProcess::BaseUrl() const
{
    return QStringLiteral("http://") + HostPort();
}

RawHttpReply CVelmoraServiceProcess::Send(const QByteArray& request, int timeoutMs) const
{
    // Uses the current port, which is 0 before a successful start.
    return SendRawHttp(m_port, request, timeoutMs);
}

RawHttpReply CVelmoraServiceProcess::Get(const QByteArray& target, int timeoutMs) const
{
    // The target is sent as given, with no escaping.
    return Send("GET " + target + " HTTP/1.0\r\nUser-Agent: VelmoraNetClient/1.0\r\nHost: " +
                    HostPort().toLatin1() + "\r\n\r\n",
                timeoutMs);
}

bool CVelmoraServiceProcess::InjectFault(const FaultPlan& fault)
{
    auto encoded = [](const QString& text) { return QUrl::toPercentEncoding(text); };
    // A negative count is sent as "all". Text fields are percent-encoded, so a match of "a b" is
    // sent as "a%20b".
    QByteArray query = "fault=" + FaultKindName(fault.kind).toLatin1() + "&match=" + encoded(fault.match) +
                       "&count=" + (fault.count < 0 ? QByteArray("all") : QByteArray::number(fault.count));
    // Negative milliseconds or bytes mean "not set" and are left out of the query.
    if (fault.milliseconds >= 0) {
        query += "&ms=" + QByteArray::number(fault.milliseconds);
    }
    if (fault.bytes >= 0) {
        query += "&bytes=" + QByteArray::number(fault.bytes);
    }
    if (!fault.text.isEmpty()) {
        query += "&text=" + encoded(fault.text);
    }
    if (!fault.url.isEmpty()) {
        // urlMessage is sent only together with a url, and then even when it is empty.
        query += "&url=" + encoded(fault.url) + "&urlMessage=" + encoded(fault.urlMessage);
    }
    if (fault.process) {
        query += "&process=1";
    }
    const RawHttpReply reply = Get("/admin/fault?" + query);
    if (reply.status != 200) {
        // The service's reply body explains the refusal and becomes the error.
        m_error = QString::fromUtf8(reply.body);
        return false;
    }
    return true;
}

bool CVelmoraServiceProcess::ClearFaults()
{
    // Only the status is checked; a failure leaves Error() unchanged.
    return Get("/admin/clear").status == 200;
}
