/*
 * Sizes the main frame from the stored outer size, centres it on the primary screen's available
 * area, and stores the outer size again when the frame closes.
 */
#include "mainframe.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "app/clientapp.h"
#include "app/settingsstore.h"

CMainFrame::CMainFrame()
{
    setWindowTitle(QString::fromUtf16(CClientApp::kWindowTitle));
    const QSize stored(Settings().Read(settings::MainCx), Settings().Read(settings::MainCy));
    resize(ChooseSize(stored, MaximisedSize()));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(width() / 2, height() / 2));
    }
}

CMainFrame::~CMainFrame() = default;

QSize CMainFrame::ChooseSize(QSize stored, QSize maximised)
{
    // With a maximised size of 1024 x 560, a stored 400 x 900 gives 800 x 560. The stored size is
    // kept only when both of its sides reach their minimum.
    if (stored.width() < 480 || stored.height() < 360) {
        return {std::min(maximised.width(), 800), std::min(maximised.height(), 600)};
    }
    return stored;
}

QSize CMainFrame::MaximisedSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(800, 600);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    SavePlacement();
    QMainWindow::closeEvent(event);
}

void CMainFrame::SavePlacement()
{
    // A maximised window stores the maximised size, so the next run opens filling the available
    // area.
    const QSize outer = isMaximized() ? MaximisedSize() : frameGeometry().size();
    Settings().Write(settings::MainCx, outer.width());
    Settings().Write(settings::MainCy, outer.height());
}
