#pragma once

#include <QSize>
#include <QtGlobal>

// The sizing rules of the main frame, apart from any window.

// The smallest stored frame size that is used as it is.
inline constexpr QSize kSmallestStoredFrame{480, 360};
// The size of a first start: the maximised size, but no more than this.
inline constexpr QSize kLargestDefaultFrame{800, 600};
// The least height of the albums pane and the least width of the slides pane.
inline constexpr int kLeastTopHeight = 80;
inline constexpr int kLeastLeftWidth = 160;

// The outer size the frame opens with: the stored one, no larger than a maximised window; a stored
// size below 480 x 360 (none stored, or unusable) gives the maximised size capped at 800 x 600.
QSize ChooseFrameSize(QSize stored, QSize maximised);

// The albums pane's height in a client area this high: 33% when none is stored; else the stored
// height, no more than leaves the lower row 80 pixels (a height stored on a larger screen), and at
// least 80.
int TopPaneHeight(int stored, int clientHeight);
// The slides pane's width: the stored width, or 55% when none is stored; no more than leaves the
// photo pane 160 pixels, and at least 160.
int LeftPaneWidth(int stored, int clientWidth);

// The progress bar's position for a report: 0 once the exchange is done or while its length is
// unknown, else the share transferred, in 0..100 whatever the sizes.
int ProgressPercent(qint64 transferred, qint64 contentLength, bool done);
