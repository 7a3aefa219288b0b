#pragma once

class CHttpConnection;

// The receiver of a connection's progress reports ("notify window"): the main frame, which shows
// every report in its status bar and progress bar, and every window or engine that owns a connection
// (the picture windows and the backup pass each report on to the main frame, then act on a finished
// exchange themselves). The service session passes the receiver it was given to each of its
// connections.
//
// A receiver reads the connection's status text, transferred, content length, done and success. A
// blocking connection reports while its exchange runs (the receiver runs before the exchange goes
// on); an event-driven one reports from the event loop. When the receiver is also a QObject, reports
// stop when it is destroyed; otherwise it must outlive the connection's exchanges (or the owner
// prepares the connection again with another receiver).
class CHttpNotifyReceiver {
public:
    virtual ~CHttpNotifyReceiver() = default;
    virtual void OnHttpProgress(CHttpConnection* connection) = 0;
};
