/*
 * Keeps the process-wide CWindowMetrics in a function-local static, built as the desktop's own on
 * first use and swapped by SetWindowMetrics.
 */
#include "ui/frame/windowmetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

std::unique_ptr<CWindowMetrics>& Installed()
{
    static std::unique_ptr<CWindowMetrics> metrics = std::make_unique<CWindowMetrics>();
    return metrics;
}

} // namespace

QSize CWindowMetrics::MaximisedSize() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(800, 600);
}

QMargins CWindowMetrics::FrameMargins(const QWidget& window) const
{
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    // Each margin is how far the outer frame reaches past the client area. For example, a client
    // area at (10, 30) sized 800 x 600 inside a frame at (2, 0) sized 816 x 638 gives 8, 30, 8, 8.
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

CWindowMetrics& WindowMetrics()
{
    return *Installed();
}

std::unique_ptr<CWindowMetrics> SetWindowMetrics(std::unique_ptr<CWindowMetrics> metrics)
{
    std::unique_ptr<CWindowMetrics> previous = std::move(Installed());
    // Handing back the previous object lets a test restore it afterwards.
    Installed() = metrics ? std::move(metrics) : std::make_unique<CWindowMetrics>();
    return previous;
}
