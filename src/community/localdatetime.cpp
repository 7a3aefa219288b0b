/*
 * Converts the service's seconds since 1970 to a local date and time, marking negative counts
 * invalid.
 */
#include "localdatetime.h"

CLocalDateTime CLocalDateTime::FromSecondsSince1970(qint64 seconds)
{
    CLocalDateTime result;
    if (seconds < 0) {
        result.valid = false;
        return result;
    }
    result.value = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    return result;
}
