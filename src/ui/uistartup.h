#pragma once

#include <memory>

#include "app/clientapp.h"

class CMainFrame;

// Start-up's view of the desktop client: it creates, shows and raises the main frame.
class CUiStartup : public CMainWindowHost {
public:
    CUiStartup();
    ~CUiStartup() override;

    void CreateMainFrame() override;
    QSize MaximisedSize() const override;
    void ShowMainFrame(bool maximised) override;
    void RaiseMainFrame() override;

    CMainFrame* MainFrame() const { return m_frame.get(); }

private:
    std::unique_ptr<CMainFrame> m_frame;
};
