/*
 * Decodes an animation resource into frames and their delays, then shows whichever frame the
 * elapsed clock makes due. The tick timer and direct calls of ShowDueFrame both just recompute
 * that frame, and they request a repaint only when it changes, so a stalled timer never puts the
 * animation out of step.
 */
#include "ui/panes/busyanimation.h"

#include <numeric>

#include <QImageReader>
#include <QPainter>

#include "ui/controls/uiresources.h"

namespace {

// A frame without a delay of its own shows for as long as browsers show such frames.
constexpr int kDefaultDelayMs = 100;
// How often the event loop looks for the next frame while nothing blocks it.
constexpr int kTickMs = 40;

} // namespace

CBusyAnimation::CBusyAnimation(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &CBusyAnimation::ShowDueFrame);
}

CBusyAnimation::~CBusyAnimation() = default;

bool CBusyAnimation::Open(int animationId)
{
    m_frames.clear();
    m_delays.clear();
    QImageReader reader(AnimationResourcePath(animationId));
    QImage frame;
    while (reader.read(&frame)) {
        m_frames.push_back(frame);
        const int delay = reader.nextImageDelay();
        // A delay of zero or less takes the default, so every frame lasts a positive time in
        // FrameAt's cycle.
        m_delays.push_back(delay > 0 ? delay : kDefaultDelayMs);
    }
    // Resetting keeps the index inside the new frame list.
    m_current = 0;
    update();
    return !m_frames.empty();
}

int CBusyAnimation::FrameAt(qint64 elapsedMs, const std::vector<int>& delaysMs)
{
    const qint64 cycle = std::accumulate(delaysMs.begin(), delaysMs.end(), qint64(0));
    if (cycle <= 0 || elapsedMs < 0) {
        return 0;
    }
    // With delays of 100, 200 and 100 the cycle is 400. At 950 ms the remainder is 150, which is
    // past frame 0's 100, so frame 1 is due.
    qint64 within = elapsedMs % cycle;
    for (size_t i = 0; i < delaysMs.size(); ++i) {
        if (within < delaysMs[i]) {
            return int(i);
        }
        within -= delaysMs[i];
    }
    return 0;
}

void CBusyAnimation::Start()
{
    // A repeated Start keeps the running clock rather than restarting the animation.
    if (m_playing) {
        return;
    }
    m_playing = true;
    m_clock.start();
    m_current = 0;
    m_tick.start();
    update();
}

void CBusyAnimation::Stop()
{
    m_playing = false;
    m_tick.stop();
    m_current = 0;
    update();
}

void CBusyAnimation::ShowDueFrame()
{
    if (!m_playing) {
        return;
    }
    const int due = FrameAt(m_clock.elapsed(), m_delays);
    // Repaints only when the due frame changes.
    if (due != m_current) {
        m_current = due;
        update();
    }
}

void CBusyAnimation::paintEvent(QPaintEvent*)
{
    if (!m_playing || m_frames.empty()) {
        return;
    }
    const QImage& frame = m_frames[size_t(m_current)];
    QPainter painter(this);
    painter.drawImage(QPoint((width() - frame.width()) / 2, (height() - frame.height()) / 2), frame);
}
