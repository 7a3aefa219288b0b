#pragma once

#include <QDateTime>

// A local calendar date and time with a valid/invalid status, as the albums carry them. The service
// sends seconds since 1 January 1970 UTC; they are shown in the computer's time zone.
struct CLocalDateTime {
    // An empty record: day 0 of the calendar (30 December 1899, midnight), valid.
    QDateTime value = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    bool valid = true;

    // A negative number cannot be converted to local time and gives an invalid date.
    static CLocalDateTime FromSecondsSince1970(qint64 seconds);

    bool operator==(const CLocalDateTime&) const = default;
};
