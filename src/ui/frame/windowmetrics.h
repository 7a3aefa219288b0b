#pragma once

#include <memory>

#include <QMargins>
#include <QSize>

class QWidget;

// What the main frame needs to know of the desktop to keep its outer size (the frame drawn by the
// window manager included) from one run to the next: the outer size of a maximised window, and the
// margins the window manager adds around a window. The margins are known only once the window is
// shown. One object answers for the process; tests put in their own desktop.
class CWindowMetrics {
public:
    virtual ~CWindowMetrics() = default;
    virtual QSize MaximisedSize() const;
    virtual QMargins FrameMargins(const QWidget& window) const;
};

CWindowMetrics& WindowMetrics();
// Installs metrics and returns the previous ones; null puts back the desktop's own.
std::unique_ptr<CWindowMetrics> SetWindowMetrics(std::unique_ptr<CWindowMetrics> metrics);
