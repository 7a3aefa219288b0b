/*
 * Keeps one listening program per socket path. Claim, under a lock file, probes the socket;
 * without an answer it removes a stale socket and listens. A later program's AskOtherToRaise
 * connects and writes one "raise" line, and OnConnection turns each such line into RaiseRequested.
 */
#include "singleinstance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAnswerWaitMs = 2000;
const QByteArray kRaise = "raise\n";

} // namespace

CSingleInstance::CSingleInstance(const QString& folder, const QString& title, const QString& settingsRoot)
{
    // Example: the first 16 hexadecimal digits of the SHA-256 give a name like folder +
    // "instance-" + 16 digits, the same for the same title and settings root.
    const QByteArray hash =
        QCryptographicHash::hash((title + u'\n' + settingsRoot).toUtf8(), QCryptographicHash::Sha256);
    m_path = folder + u"instance-"_s + QString::fromLatin1(hash.toHex().left(16));
}

CSingleInstance::~CSingleInstance() = default;

bool CSingleInstance::Claim()
{
    // Two programs starting at once must not both decide that they are the first.
    QLockFile lock(m_path + u".lock"_s);
    // The QLockFile is released when Claim returns, so the probe and the listen happen under it.
    lock.lock();

    QLocalSocket probe;
    probe.connectToServer(m_path);
    // Any program accepting the connection means this one is not the first.
    if (probe.waitForConnected(kAnswerWaitMs)) {
        return false;
    }
    // Nobody answers: a socket file left behind by a program that ended abnormally is stale.
    QLocalServer::removeServer(m_path);
    m_server = std::make_unique<QLocalServer>();
    // Limits the socket to the same user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        m_server.reset();
        return true;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &CSingleInstance::OnConnection);
    return true;
}

bool CSingleInstance::AskOtherToRaise() const
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(kAnswerWaitMs)) {
        return false;
    }
    socket.write(kRaise);
    // Disconnecting before the write is confirmed could drop the line.
    const bool sent = socket.waitForBytesWritten(kAnswerWaitMs);
    socket.disconnectFromServer();
    return sent;
}

void CSingleInstance::OnConnection()
{
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        // Each client object is deleted once its peer disconnects.
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] {
            // A partial line is left in the buffer until a later readyRead completes it.
            if (client->canReadLine() && client->readLine() == kRaise) {
                emit RaiseRequested();
            }
        });
    }
}
