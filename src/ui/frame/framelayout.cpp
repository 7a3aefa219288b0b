/*
 * Sizes for the main frame, worked out from the header's limits alone, with no window involved.
 */
#include "ui/frame/framelayout.h"

#include <algorithm>

QSize ChooseFrameSize(QSize stored, QSize maximised)
{
    // If either side is too small, the stored size is dropped; for example, 1024 x 300 counts as
    // none.
    if (stored.width() < kSmallestStoredFrame.width() || stored.height() < kSmallestStoredFrame.height()) {
        return maximised.boundedTo(kLargestDefaultFrame);
    }
    return stored.boundedTo(maximised);
}

int TopPaneHeight(int stored, int clientHeight)
{
    // In a 600-pixel client area this gives 198.
    if (stored == 0) {
        return clientHeight * 33 / 100;
    }
    // In a client area only 120 high, min gives 40 and max raises it to 80, so the least height
    // wins.
    return std::max(std::min(stored, clientHeight - kLeastTopHeight), kLeastTopHeight);
}

int LeftPaneWidth(int stored, int clientWidth)
{
    const int width = stored == 0 ? clientWidth * 55 / 100 : std::min(stored, clientWidth - kLeastLeftWidth);
    return std::max(width, kLeastLeftWidth);
}

int ProgressPercent(qint64 transferred, qint64 contentLength, bool done)
{
    if (done || contentLength <= 0) {
        return 0;
    }
    // The clamp holds the result in 0..100 even when transferred exceeds the announced length.
    return static_cast<int>(std::clamp<qint64>(transferred * 100 / contentLength, 0, 100));
}
