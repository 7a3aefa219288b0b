/*
 * Keeps the session factory and owns the main frame built from it. CreateMainFrame must run before
 * ShowMainFrame, while RaiseMainFrame does nothing until a frame exists.
 */
#include "ui/frame/uistartup.h"

#include "ui/frame/framesession.h"
#include "ui/frame/mainframe.h"

CUiStartup::CUiStartup(SessionFactory sessionFactory) : m_sessionFactory(std::move(sessionFactory)) {}

CUiStartup::~CUiStartup() = default;

void CUiStartup::CreateMainFrame()
{
    // Each call asks the factory for a fresh session and replaces any earlier frame.
    m_frame = std::make_unique<CMainFrame>(m_sessionFactory());
}

QSize CUiStartup::MaximisedSize() const
{
    return CMainFrame::MaximisedSize();
}

void CUiStartup::ShowMainFrame(bool maximised)
{
    if (maximised) {
        m_frame->showMaximized();
    } else {
        m_frame->show();
    }
    m_frame->repaint();
}

void CUiStartup::RaiseMainFrame()
{
    if (!m_frame) {
        return;
    }
    if (m_frame->isMinimized()) {
        // A minimised window is restored first, because raising it alone would leave it minimised.
        m_frame->showNormal();
    }
    m_frame->show();
    m_frame->raise();
    m_frame->activateWindow();
}
