#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string_view>

#include <QByteArray>
#include <QString>

// A fault the service plays on the next matching requests, so that tests can reproduce what a real
// network and a real service do to the client.
struct FaultPlan {
    enum class Kind {
        Drop,     // close the connection without answering
        Reset,    // abort the connection (the peer sees a reset) without answering
        Stall,    // wait "ms" milliseconds (or until the peer gives up), then answer normally
        Garbage,  // answer bytes that are not an answer (or "text")
        CrLf,     // answer with CR LF line ends
        Refuse,   // answer with an Error ("text", "url", "urlMessage")
        Slow,     // send the body "bytes" bytes at a time, "ms" milliseconds apart
        Truncate, // announce the whole body but send only its first half, then close
        Fail,     // a command meets an unforeseen failure after its work, before it is stored
    };
    Kind kind = Kind::Drop;
    // "all", a kind of request ("command", "upload", "picture", "page", "update") or a command name.
    QString match = QStringLiteral("all");
    // How many more requests it applies to; negative means every request until the faults are cleared.
    int count = 1;
    int milliseconds = -1;
    int bytes = -1;
    QString text;
    QString url;
    QString urlMessage;
    // Drop, Reset and Garbage: carry the command out first, so that it is stored but its answer lost.
    bool process = false;
};

// Parses the fields of a fault ("fault=drop&match=login&count=2&ms=...&bytes=...&text=...&url=...
// &urlMessage=...&process=1"), as the admin url and the command line give them. Returns no value and
// sets error for a fault it does not know or a malformed number.
std::optional<FaultPlan> ParseFaultPlan(QByteArrayView query, QString* error);

QString FaultKindName(FaultPlan::Kind kind);

// Whether a peer address (as the HTTP library writes it) is this machine's loopback; only such peers
// may arm faults.
bool IsLoopbackAddress(std::string_view address);

class CFaultInjector {
public:
    void Add(const FaultPlan& fault);
    void Clear();
    // The first fault that matches a request of this kind (and command, for the command endpoints),
    // counted down by one.
    std::optional<FaultPlan> Take(const QString& requestKind, const QString& command);
    int Pending() const;

private:
    mutable std::mutex m_lock;
    std::deque<FaultPlan> m_faults;
};
