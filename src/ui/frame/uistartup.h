#pragma once

#include <functional>
#include <memory>

#include "app/clientapp.h"

class CMainFrame;
class CFrameSession;

// Start-up's view of the desktop client: it creates, shows and raises the main frame.
class CUiStartup : public CMainWindowHost {
public:
    // Makes the service session the main frame owns.
    using SessionFactory = std::function<std::unique_ptr<CFrameSession>()>;

    explicit CUiStartup(SessionFactory sessionFactory);
    ~CUiStartup() override;

    void CreateMainFrame() override;
    QSize MaximisedSize() const override;
    void ShowMainFrame(bool maximised) override;
    void RaiseMainFrame() override;

    CMainFrame* MainFrame() const { return m_frame.get(); }

private:
    SessionFactory m_sessionFactory;
    std::unique_ptr<CMainFrame> m_frame;
};
