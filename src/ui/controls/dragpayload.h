#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

class QMimeData;
class QWidget;

// The private drag block: items dragged inside the program (album rows, slides) travel as a
// zero-filled block of 255 bytes under our own format, holding a short text such as "Kind||n".
inline constexpr char kItemDragMimeType[] = "application/x-albrevo-item";
inline constexpr int kDragBlockSize = 255;

// The zero-filled 255-byte block; the text is cut to 254 bytes, so that a terminating zero remains.
QByteArray MakeDragBlock(const QString& text);
// A new QMimeData holding the block under the private format; the caller owns it.
QMimeData* MakeDragData(const QString& text);
bool HasDragBlock(const QMimeData* data);
// The text up to the first zero byte; empty when the data carries no block of ours.
QString ReadDragBlock(const QMimeData* data);
// Splits "Kind||n" at "||": true when the first piece equals kind exactly; number is the second
// piece read as a decimal number the way the program reads numbers (no digits gives 0).
bool ParseDragText(const QString& text, const QString& kind, int& number);

// Runs a move-only drag of `text` from source. Tests replace the runner to record payloads, since
// the real drag runs its own loop and needs a real screen.
using DragRunner = std::function<void(QWidget* source, const QString& text)>;
void StartItemDrag(QWidget* source, const QString& text);
// An empty runner restores the real drag.
void SetDragRunner(DragRunner runner);
