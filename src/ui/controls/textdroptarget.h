#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class QDragEnterEvent;
class QWidget;

// Turns drags of our private block over one window into notifications, sent synchronously from
// inside the drag loop, with positions in the window's coordinates. The drop is a copy while Ctrl is
// held, else a move. Data without the private block is refused without a notification, but the event
// goes on to the window's own handlers (the slides view takes files from the desktop itself). A
// leave is notified always, also after an enter that was refused.
class CTextDropTarget : public QObject {
    Q_OBJECT
public:
    // A child of window; makes the window accept drops.
    explicit CTextDropTarget(QWidget* window);

signals:
    void DragEnterNotify(QPoint pos);
    void DragOverNotify(QPoint pos);
    void DragLeaveNotify();
    void DropNotify(const QString& text, QPoint pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OnEnter(QDragEnterEvent* event);

    QWidget* m_window;
    // The event is on its way to the window's own handlers.
    bool m_forwarding = false;
    // Whether a drag is over the window now (entered, not yet left or dropped), accepted or not.
    bool m_inside = false;
};
