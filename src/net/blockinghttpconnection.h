#pragma once

#include <memory>

#include <QElapsedTimer>

#include "net/httpconnection.h"

class CProgressWindow;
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
class CBlockingHttpConnection : public CHttpConnection {
    Q_OBJECT
public:
    explicit CBlockingHttpConnection(QObject* parent = nullptr);
    ~CBlockingHttpConnection() override;

    bool Request(bool useProxy, const QString& proxyHost, int proxyPort, bool showProgressWindow,
                 bool showUploadProgress) override;

    // The longest single wait on the socket between two repaints.
    static constexpr int kWaitSliceMs = 100;

protected:
    void Report() override;

private:
    bool Connect(const CHostPort& target);
    bool ConnectTo(const class QHostAddress& address, quint16 port);
    bool Send(bool showUploadProgress);
    bool Write(const char* data, qsizetype size);
    void Receive(CProgressWindow* window);
    // One wait slice has passed without progress: repaints and tells whether the exchange may
    // still wait (false once the time-out has run out).
    bool KeepWaiting();
    void Close();

    std::unique_ptr<QTcpSocket> m_socket;
    QElapsedTimer m_sinceActivity;
};
