#pragma once

#include <QCursor>
#include <QPushButton>

// The Cancel button of a long operation that runs its own loop: while the operation is busy the button
// holds the mouse, so nothing else in the window can be clicked, and the pointer is an hourglass
// everywhere but over the button. A click only raises a flag that the operation reads.
class CCaptureButton : public QPushButton {
    Q_OBJECT

public:
    explicit CCaptureButton(QWidget* parent = nullptr);
    CCaptureButton(const QString& text, QWidget* parent = nullptr);
    ~CCaptureButton() override;

    // Clears the clicked flag; busy enables the button and takes the mouse, not busy disables it and
    // lets the mouse go.
    void SetBusy(bool busy);
    bool IsClicked() const { return m_clicked; }
    bool HoldsMouse() const { return m_holding; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void OnClicked();
    void Hold(bool hold);

    QCursor m_arrow{Qt::ArrowCursor};
    QCursor m_wait{Qt::WaitCursor};
    bool m_clicked = false;
    bool m_holding = false;
};
