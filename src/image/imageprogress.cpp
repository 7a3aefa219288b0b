/*
 * Turns a negative answer from the caller's progress function into an abandonment of the whole
 * action.
 */
#include "imageprogress.h"

#include "app/silentabandon.h"

void SECProgress::Report(int percent) const
{
    if (function && function(user, percent) < 0) {
        ThrowSilentAbandon();
    }
}
