#pragma once

#include <QAbstractSocket>
#include <QPointer>
#include <QTimer>

#include "net/httpconnection.h"

class QTcpSocket;

// A connection whose exchange runs on socket events: Request starts it and returns, and the
// connected, data-arrived and closed events drive it to its end, so that many exchanges run at once
// on the one thread (thumbnails, previews, the promotion banner, the backup). It shows no window.
//
// Every report is posted. Every end of an exchange is reported, success or not (a refused
// connection, a broken stream, the time-out, Abort), with done set and status text "Ready", so an
// owner waiting for the end is always told.
class CAsyncHttpConnection : public CHttpConnection {
    Q_OBJECT
public:
    explicit CAsyncHttpConnection(QObject* parent = nullptr);
    ~CAsyncHttpConnection() override;

    // Starts the exchange (a GET the cache holds is answered at once). Returns false when it cannot
    // start; that end is reported too. An exchange still running on this connection is dropped
    // without a report.
    bool Request(bool useProxy, const QString& proxyHost, int proxyPort, bool showProgressWindow,
                 bool showUploadProgress) override;

    // Ends a running exchange without success: the connection is closed and the end is reported.
    // Nothing happens when no exchange runs.
    void Abort();

    // Whether an exchange is under way.
    bool Running() const { return m_socket != nullptr; }

protected:
    void Report() override;

private:
    void OnConnected();
    void OnReadyRead();
    void OnDisconnected();
    void OnError(QAbstractSocket::SocketError error);
    void OnBytesWritten();
    // Reads every waiting byte in chunks of at most 4096; false when the exchange had to end.
    bool ReadWaiting();
    // The end of the exchange: closes the connection and reports.
    void Finish(bool success);
    void DropSocket();

    QTcpSocket* m_socket = nullptr;
    QTimer m_idle;
    bool m_reportPending = false;
};
