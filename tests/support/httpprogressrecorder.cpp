/*
 * Records each HTTP progress notification as a snapshot of the connection's state at that moment,
 * so tests can check the sequence afterwards. OnHttpProgress appends a Report and then calls the
 * optional onReport hook; Statuses and DoneReports only read the collected list.
 */
#include "httpprogressrecorder.h"

#include "net/httpconnection.h"

void CHttpProgressRecorder::OnHttpProgress(CHttpConnection* connection)
{
    // The values are read from the connection now, so a later change on the connection does not
    // alter this report; only the connection pointer refers back to it.
    reports.push_back({connection, connection->StatusText(), connection->Transferred(),
                       connection->ContentLength(), connection->Done(), connection->Success()});
    if (onReport) {
        // back() is the report just appended, so the hook sees the entry that is now in reports.
        onReport(reports.back());
    }
}

QStringList CHttpProgressRecorder::Statuses() const
{
    QStringList statuses;
    for (const Report& report : reports) {
        statuses.append(report.status);
    }
    return statuses;
}

int CHttpProgressRecorder::DoneReports() const
{
    int count = 0;
    for (const Report& report : reports) {
        // Counts every report with done set; a connection that reported done twice counts twice.
        count += report.done ? 1 : 0;
    }
    return count;
}
