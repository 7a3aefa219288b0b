/*
 * Filters the drag events of one window. Drags that carry the private block are accepted and
 * turned into signals. Other drags are refused here but forwarded once to the window's own
 * handlers. The filter and OnEnter share two flags: m_inside tracks whether a drag is over the
 * window, and m_forwarding keeps the filter out of the way while it re-sends an event to the
 * window.
 */
#include "ui/controls/textdroptarget.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPointer>
#include <QWidget>

#include "ui/controls/dragpayload.h"

namespace {

// Ctrl held gives a copy; any other modifier state, including none, gives a move.
Qt::DropAction ActionFor(const QDropEvent* event)
{
    return event->modifiers().testFlag(Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
}

} // namespace

CTextDropTarget::CTextDropTarget(QWidget* window) : QObject(window), m_window(window)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool CTextDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    // A re-sent event passes this filter again; returning false lets it reach the window
    // unchanged.
    if (watched != m_window || m_forwarding) {
        return false;
    }
    switch (event->type()) {
    case QEvent::DragEnter:
        return OnEnter(static_cast<QDragEnterEvent*>(event));
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        if (!HasDragBlock(move->mimeData())) {
            return false;
        }
        move->setDropAction(ActionFor(move));
        move->accept();
        emit DragOverNotify(move->position().toPoint());
        return true;
    }
    case QEvent::DragLeave:
        if (m_inside) {
            m_inside = false;
            emit DragLeaveNotify();
        }
        // False so that the window's own handlers also see every leave.
        return false;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // A drop ends the drag whether or not it is ours, so the next enter starts afresh.
        m_inside = false;
        if (!HasDragBlock(drop->mimeData())) {
            return false;
        }
        drop->setDropAction(ActionFor(drop));
        drop->accept();
        emit DropNotify(ReadDragBlock(drop->mimeData()), drop->position().toPoint());
        return true;
    }
    default:
        return false;
    }
}

bool CTextDropTarget::OnEnter(QDragEnterEvent* event)
{
    m_inside = true;
    if (HasDragBlock(event->mimeData())) {
        event->setDropAction(ActionFor(event));
        event->accept();
        emit DragEnterNotify(event->position().toPoint());
        return true;
    }
    // Not ours: the window's own handlers may still take it (files from the desktop). When they do
    // not, no leave follows a refused enter, so the leave is told here, at once.
    event->ignore();
    // The window's handlers may delete this object. The guard then turns null, and no member is
    // touched afterwards.
    const QPointer<CTextDropTarget> alive(this);
    m_forwarding = true;
    QCoreApplication::sendEvent(m_window, event);
    if (!alive) {
        return true;
    }
    m_forwarding = false;
    if (!event->isAccepted() && m_inside) {
        m_inside = false;
        emit DragLeaveNotify();
    }
    // True in every case, because the event has already gone to the window once and must not go
    // again.
    return true;
}
