/*
 * Builds and reads the payload of an item drag: a fixed-size, zero-filled Latin-1 block under
 * kItemDragMimeType. StartItemDrag hands the drag to an installed runner when there is one,
 * otherwise it runs a real QDrag; ParseDragText splits the read text into a kind and a number.
 */
#include "ui/controls/dragpayload.h"

#include <utility>

#include <QDrag>
#include <QMimeData>
#include <QWidget>

#include "app/wiretext.h"

using namespace Qt::StringLiterals;

namespace {

DragRunner& Runner()
{
    // Empty until SetDragRunner installs one.
    static DragRunner runner;
    return runner;
}

void RunRealDrag(QWidget* source, const QString& text)
{
    // The drag object belongs to the source; Qt deletes it once its loop has ended.
    auto* drag = new QDrag(source);
    drag->setMimeData(MakeDragData(text));
    // exec blocks until the drop or cancel.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

} // namespace

QByteArray MakeDragBlock(const QString& text)
{
    // Zero-filled and cut to one byte less than the block, so the block always ends with at least
    // one zero.
    QByteArray block(kDragBlockSize, '\0');
    const QByteArray bytes = text.toLatin1().left(kDragBlockSize - 1);
    // Bytes past an embedded zero would never be read back; cutting there keeps the block honest.
    const qsizetype end = bytes.indexOf('\0');
    const QByteArray kept = end < 0 ? bytes : bytes.left(end);
    std::copy(kept.begin(), kept.end(), block.begin());
    return block;
}

QMimeData* MakeDragData(const QString& text)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kItemDragMimeType), MakeDragBlock(text));
    return data;
}

bool HasDragBlock(const QMimeData* data)
{
    return data != nullptr && data->hasFormat(QString::fromLatin1(kItemDragMimeType));
}

QString ReadDragBlock(const QMimeData* data)
{
    if (!HasDragBlock(data)) {
        return {};
    }
    const QByteArray block = data->data(QString::fromLatin1(kItemDragMimeType));
    const qsizetype end = block.indexOf('\0');
    // Reads up to the first zero; a block without one is taken whole.
    return QString::fromLatin1(end < 0 ? block : block.left(end));
}

bool ParseDragText(const QString& text, const QString& kind, int& number)
{
    const qsizetype split = text.indexOf(u"||"_s);
    // Without "||" the whole text must equal the kind. Example: "photo||12" with kind "photo"
    // passes and hands "12" to ParseDecimal.
    if (QStringView(text).left(split < 0 ? text.size() : split) != kind) {
        return false;
    }
    // With no "||" the number is 0.
    number = split < 0 ? 0 : ParseDecimal(QStringView(text).mid(split + 2));
    return true;
}

void StartItemDrag(QWidget* source, const QString& text)
{
    // A runner set by SetDragRunner replaces the real drag, so no drag loop runs.
    if (Runner()) {
        Runner()(source, text);
    } else {
        RunRealDrag(source, text);
    }
}

void SetDragRunner(DragRunner runner)
{
    Runner() = std::move(runner);
}
