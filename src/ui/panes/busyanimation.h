#pragma once

#include <vector>

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

// The busy animation of the albums pane: it plays while a transfer runs, as the main frame says.
// A blocking exchange runs no timers, so the animation does not depend on its own: each frame shown
// is the one due for the time elapsed since it started, and ShowDueFrame, called from the repaint
// hook of a blocking exchange, keeps it moving meanwhile. Its background is the window's own.
class CBusyAnimation : public QWidget {
    Q_OBJECT

public:
    explicit CBusyAnimation(QWidget* parent = nullptr);
    ~CBusyAnimation() override;

    // Loads the frames of animation resource n; false when it has none.
    bool Open(int animationId);
    void Start();
    // Stops and shows nothing, as the animation control does when it is not playing.
    void Stop();
    bool IsPlaying() const { return m_playing; }
    // Shows the frame due now; nothing while stopped.
    void ShowDueFrame();
    int CurrentFrame() const { return m_current; }
    int FrameCount() const { return int(m_frames.size()); }

    // The frame due after so many milliseconds of playing, the frames lasting so long each.
    static int FrameAt(qint64 elapsedMs, const std::vector<int>& delaysMs);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QImage> m_frames;
    std::vector<int> m_delays;
    QElapsedTimer m_clock;
    QTimer m_tick;
    bool m_playing = false;
    int m_current = 0;
};
