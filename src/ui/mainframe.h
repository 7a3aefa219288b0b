#pragma once

#include <QMainWindow>

// The program's only top-level window. It has no menu bar: its commands are buttons.
class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    CMainFrame();
    ~CMainFrame() override;

    // The size the frame opens with: the stored size, or the maximised size capped at 800 x 600 when
    // the stored one is below 480 x 360.
    static QSize ChooseSize(QSize stored, QSize maximised);
    // The outer size of a maximised window on the frame's screen.
    static QSize MaximisedSize();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SavePlacement();
};
