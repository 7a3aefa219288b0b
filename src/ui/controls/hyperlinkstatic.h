#pragma once

#include <QCursor>
#include <QLabel>

// The text that explains why opening a link failed, by the shell's result code.
QString ShellErrorText(int code);
// The whole message of a link that could not be opened.
QString HyperlinkFailureMessage(int code);

// The pointing-hand cursor of the desktop, for links.
QCursor LoadHandCursor();

// A static text that acts as a web link: blue, purple once visited, the selection colour under the
// mouse, black and inert without a target. A click opens the target in the browser.
class CHyperlinkStatic : public QLabel {
    Q_OBJECT

public:
    // Colours written 0xBBGGRR.
    static constexpr quint32 kLinkColor = 0xEE0000;
    static constexpr quint32 kVisitedColor = 0x8B1A55;

    explicit CHyperlinkStatic(QWidget* parent = nullptr);
    CHyperlinkStatic(const QString& text, QWidget* parent = nullptr);
    ~CHyperlinkStatic() override;

    void SetLinkTarget(const QString& target);
    QString LinkTarget() const { return m_target; }
    void SetUnderline(bool underline);
    void SetAutoSize(bool autoSize);
    bool IsVisited() const { return m_visited; }
    bool IsHovering() const { return m_hover; }
    // The colour the text is drawn in now.
    QColor TextColor() const;

    // Opens the target as a click does; nothing without a target.
    void OnClicked();

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What happens once the control belongs to its window: the text, the font, the size, the cursor
    // and the tooltip.
    void Attach();
    void ApplyFont();
    void ApplyColor();
    void ApplyCursor();
    void AutoSize();

    QString m_target;
    bool m_hover = false;
    bool m_visited = false;
    bool m_underline = true;
    bool m_autoSize = true;
    bool m_attached = false;
    bool m_pressed = false;
};
