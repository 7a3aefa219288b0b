#pragma once

#include <memory>

#include <QElapsedTimer>

#include "net/httpconnection.h"

class CProgressWindow;
class QHostAddress;
class QTcpSocket;

// A connection that runs its whole exchange inside Request, for the service operations and the
// update download. It never runs an event loop: it waits on its socket in slices of at most 100 ms
// and lets windows repaint between them (the seam's RepaintWhileWaiting), so no input, timer,
// queued signal or other connection is handled in the middle of an exchange and nothing re-enters
// the caller. The wait cursor shows for the whole call. Its reports are emitted while it runs.
//
// Cancel comes only from the progress windows it shows through the seam: the "Uploading Data"
// window while a form is sent (when asked for and the main window is active; polled after every
// 2048-byte piece) and, when asked for, a window for the whole exchange (polled after every chunk
// received). Those windows handle the waiting input when they are polled.
//
// The answer is read from the socket's descriptor directly: the socket object reports a connection
// reset as an orderly end of the stream, and a body cut off by a reset must not pass as complete.
// What arrives at once is read in one go and then handled and reported in chunks of 4096 bytes.
class CBlockingHttpConnection : public CHttpConnection {
    Q_OBJECT
public:
    explicit CBlockingHttpConnection(QObject* parent = nullptr);
    ~CBlockingHttpConnection() override;

    bool Request(bool useProxy, const QString& proxyHost, int proxyPort, bool showProgressWindow,
                 bool showUploadProgress) override;

    // The longest single wait on the socket between two repaints.
    static constexpr int kWaitSliceMs = 100;
    // How much of a form is handed to the system at a time.
    static constexpr qint64 kSendBatch = 64 * 1024;
    // The most one read from the system takes into the body.
    static constexpr qint64 kReadAhead = 1024 * 1024;

protected:
    void Report() override;

private:
    static constexpr qint64 kTimedOut = -3;

    bool Connect(const CHostPort& target);
    bool LookUp(const QString& name, QList<QHostAddress>& addresses);
    bool ConnectTo(const QHostAddress& address, quint16 port);
    bool Send(bool showUploadProgress);
    // Hands everything written so far to the system, waiting in slices while it cannot take it.
    bool Drain();
    // Waits for what the peer sends next and takes it into header and body: returns how many bytes
    // came, 0 at the orderly end of the stream, kReadFailed for a broken stream (or a header past its
    // limit), kTimedOut when nothing came for too long.
    qint64 ReceiveSome();
    void Receive(CProgressWindow* window);
    // One wait slice has passed without progress: repaints and tells whether the exchange may
    // still wait (false once the time-out has run out).
    bool KeepWaiting();
    void Close();

    std::unique_ptr<QTcpSocket> m_socket;
    QElapsedTimer m_sinceActivity;
};
