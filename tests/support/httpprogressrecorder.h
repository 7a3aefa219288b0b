#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "net/httpnotifyreceiver.h"

// Records what every progress report of connections showed: a notify receiver for the HTTP tests.
class CHttpProgressRecorder : public QObject, public CHttpNotifyReceiver {
public:
    struct Report {
        CHttpConnection* connection = nullptr;
        QString status;
        qint64 transferred = 0;
        qint64 contentLength = 0;
        bool done = false;
        bool success = false;
    };

    void OnHttpProgress(CHttpConnection* connection) override;

    // The status texts, in order.
    QStringList Statuses() const;
    // How many reports showed a finished exchange.
    int DoneReports() const;

    std::vector<Report> reports;
    // Called at each report, after it was recorded.
    std::function<void(const Report&)> onReport;
};
