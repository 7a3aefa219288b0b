#pragma once

#include <QAbstractSocket>
#include <QPointer>
#include <QTimer>

#include "net/httpconnection.h"

class QTcpSocket;

// Whether the peer of a TCP connection closed it in order rather than resetting it, told from the
// state of the connection: also after the read that met the end, which cannot tell the two apart
// (a reset reads like an orderly end once its error has been taken).
bool SocketClosedInOrder(int descriptor);

// A connection whose exchange runs on socket events: Request starts it and returns, and the
// connected, data-arrived and closed events drive it to its end, so that many exchanges run at once
// on the one thread (thumbnails, previews, the promotion banner, the backup). It shows no window.
//
// Every report is posted. Every end of an exchange is reported, success or not (a refused
// connection, a broken stream, the time-out, Abort), with done set and status text "Ready", so an
// owner waiting for the end is always told.
//
// The socket is unbuffered and every read is preceded by a look at the descriptor: the socket
// object reports a connection reset as an orderly end of the stream, and a picture cut off by a
// reset must not pass as whole (and be kept in the cache) when its header declared no length. For
// the same reason an orderly end is never left to the socket object to find: the end of the stream
// is the end of an answer without a declared length.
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
    // What the stream holds next, seen on the descriptor without taking it.
    enum class Next { Data, Nothing, End, Broken, Unknown };
    Next LookAhead() const;
    // One read of at most 4096 bytes through the socket into header and body: what the read gave,
    // kReadFailed when the socket met the end of the stream or failed, or the answer was refused.
    // `fromSocket` is what the socket's read returned: negative when the socket met the end of the
    // stream or failed, as opposed to an answer refused for its contents.
    qint64 ReadOnce(qint64& fromSocket);
    // Reads every waiting byte in chunks of at most 4096; false when the exchange had to end.
    bool ReadWaiting();
    // The stream ended where it could not be looked at: only a declared length that arrived whole
    // proves the body complete.
    void FinishUnseenEnd();
    // The end of the exchange: closes the connection and reports.
    void Finish(bool success);
    void DropSocket();

    QTcpSocket* m_socket = nullptr;
    QTimer m_idle;
    bool m_reportPending = false;
};
