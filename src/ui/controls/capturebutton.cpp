/*
 * A Cancel button for an operation running its own loop. SetBusy and a click both call Hold, which
 * grabs or releases the mouse and sets the cursor; while held, presses outside the button are
 * swallowed and moves switch between arrow and hourglass.
 */
#include "ui/controls/capturebutton.h"

#include <QMouseEvent>

CCaptureButton::CCaptureButton(QWidget* parent) : CCaptureButton(QString(), parent) {}

CCaptureButton::CCaptureButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    // Moves must arrive with no button pressed, or the cursor would not change as the pointer
    // leaves the button.
    setMouseTracking(true);
    connect(this, &QPushButton::clicked, this, &CCaptureButton::OnClicked);
}

CCaptureButton::~CCaptureButton()
{
    // A grab left behind would keep the mouse from every other widget.
    Hold(false);
}

void CCaptureButton::SetBusy(bool busy)
{
    m_clicked = false;
    setEnabled(busy);
    Hold(busy);
    repaint();
}

void CCaptureButton::OnClicked()
{
    m_clicked = true;
    // After a click the mouse stays held until SetBusy(false).
    Hold(true);
}

void CCaptureButton::Hold(bool hold)
{
    // Skipping a repeated call keeps grab and release calls paired.
    if (hold == m_holding) {
        return;
    }
    m_holding = hold;
    if (hold) {
        grabMouse();
        setCursor(m_arrow);
    } else {
        releaseMouse();
        unsetCursor();
    }
}

void CCaptureButton::mousePressEvent(QMouseEvent* event)
{
    // While the button holds the mouse, presses anywhere else in the window are swallowed here.
    if (m_holding && !rect().contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void CCaptureButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_holding) {
        // The grab sends moves here from anywhere in the window.
        setCursor(rect().contains(event->position().toPoint()) ? m_arrow : m_wait);
    }
    QPushButton::mouseMoveEvent(event);
}
