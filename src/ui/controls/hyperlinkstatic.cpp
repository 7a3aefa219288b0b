/*
 * Builds a label that acts as a web link. Its colour, cursor, tooltip and size follow the target
 * and the hover and visited states, and a left press released inside the label opens the target.
 * Setup waits for the first Polish event, where Attach runs. Until then SetLinkTarget only stores
 * the target, so the owner can set text, alignment and target first. ApplyColor works out the
 * colour from TextColor whenever a state changes and writes it into every palette group. When
 * opening fails, the control beeps and shows a message built from the result code.
 */
#include "ui/controls/hyperlinkstatic.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>

#include "app/browser.h"
#include "app/textformat.h"
#include "app/userinteraction.h"
#include "platform/platform.h"
#include "ui/controls/uiresources.h"

using namespace Qt::StringLiterals;

// Turns a result code from opening a link into explanatory text; a code not listed here falls back
// to the unknown-error text that includes the number.
QString ShellErrorText(int code)
{
    switch (code) {
    case 0:
        return u"The operating system is out\nof memory or resources."_s;
    case CPlatform::kNotAWebAddress:
        return u"The link is not a web address (http or https),\nso it was not opened."_s;
    case 2:
        return u"The specified file was not found."_s;
    case 3:
        return u"The specified path was not found."_s;
    case 5:
        return u"The operating system denied\naccess to the specified file."_s;
    case 8:
        return u"There was not enough memory to complete the operation."_s;
    case 11:
        return u"The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."_s;
    case 26:
        return u"A sharing violation occurred. "_s;
    case 27:
        return u"The filename association is\nincomplete or invalid."_s;
    case 28:
        return u"The DDE transaction could not\nbe completed because the request timed out."_s;
    case 29:
        return u"The DDE transaction failed."_s;
    case 30:
        return u"The DDE transaction could not\nbe completed because other DDE transactions\nwere being "
               u"processed."_s;
    case 31:
        return u"There is no application associated\nwith the given filename extension."_s;
    case 32:
        return u"The specified dynamic-link library was not found."_s;
    default:
        return FormatText(u"Unknown Error (%d) occurred."_s, {QString::number(code)});
    }
}

QString HyperlinkFailureMessage(int code)
{
    return u"Unable to open hyperlink:\n\n"_s + ShellErrorText(code);
}

QCursor LoadHandCursor()
{
    return QCursor(Qt::PointingHandCursor);
}

CHyperlinkStatic::CHyperlinkStatic(QWidget* parent) : CHyperlinkStatic(QString(), parent) {}

CHyperlinkStatic::CHyperlinkStatic(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // A static text is top-left aligned unless its owner says otherwise.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text, so any markup characters in the text or the target are shown literally.
    setTextFormat(Qt::PlainText);
    ApplyColor();
}

CHyperlinkStatic::~CHyperlinkStatic() = default;

void CHyperlinkStatic::SetLinkTarget(const QString& target)
{
    // Before Attach, only the target is stored. Attach applies it later, and also uses it as the
    // text when the label has none.
    m_target = target;
    if (!m_attached) {
        return;
    }
    AutoSize();
    setToolTip(m_target);
    ApplyCursor();
    ApplyColor();
}

void CHyperlinkStatic::SetUnderline(bool underline)
{
    m_underline = underline;
    ApplyFont();
    repaint();
}

void CHyperlinkStatic::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    if (m_autoSize) {
        AutoSize();
    }
}

QColor CHyperlinkStatic::TextColor() const
{
    // The order of the checks matters: having no target wins over hover, and hover wins over
    // visited, so a visited link under the mouse shows the highlight colour.
    if (m_target.isEmpty()) {
        return Qt::black;
    }
    if (m_hover) {
        return palette().color(QPalette::Active, QPalette::Highlight);
    }
    return ColorFromBbggrr(m_visited ? kVisitedColor : kLinkColor);
}

void CHyperlinkStatic::OnClicked()
{
    if (m_target.isEmpty()) {
        return;
    }
    const int result = OpenUrlInBrowser(m_target);
    // A result above 32 counts as success and marks the link visited. Any other result clears
    // visited, beeps and reports the code through the failure message.
    if (result > 32) {
        m_visited = true;
        ApplyColor();
        repaint();
        return;
    }
    m_visited = false;
    ApplyColor();
    QApplication::beep();
    UserInteraction().ShowMessage(HyperlinkFailureMessage(result), CUserInteraction::Icon::Exclamation);
}

bool CHyperlinkStatic::event(QEvent* event)
{
    // Polish comes once, before the control is first shown: by then its owner has set its text,
    // alignment and target.
    if (event->type() == QEvent::Polish && !m_attached) {
        // Attach runs only after the base class has handled the Polish event, and m_attached keeps
        // it to a single run.
        const bool handled = QLabel::event(event);
        Attach();
        return handled;
    }
    return QLabel::event(event);
}

void CHyperlinkStatic::Attach()
{
    m_attached = true;
    if (text().isEmpty()) {
        setText(m_target);
    }
    ApplyFont();
    AutoSize();
    ApplyCursor();
    setToolTip(m_target);
    ApplyColor();
}

void CHyperlinkStatic::ApplyFont()
{
    QFont linkFont = font();
    linkFont.setUnderline(m_underline);
    setFont(linkFont);
}

void CHyperlinkStatic::ApplyColor()
{
    QPalette colours = palette();
    const QColor colour = TextColor();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::WindowText, colour);
    }
    setPalette(colours);
}

void CHyperlinkStatic::ApplyCursor()
{
    // The hand shows only while there is somewhere to go.
    if (m_target.isEmpty()) {
        unsetCursor();
    } else {
        setCursor(LoadHandCursor());
    }
}

// Resizes the label to fit its text while keeping the edge or centre that its alignment names. For
// example, an old geometry at x 10 with width 100, text width 40 and AlignHCenter moves the left
// edge to 10 + (100 - 40) / 2 = 40. Nothing happens before Attach or when auto-size is off.
void CHyperlinkStatic::AutoSize()
{
    if (!m_autoSize || !m_attached) {
        return;
    }
    const QSize textSize = fontMetrics().size(0, text());
    const QRect old = geometry();
    const Qt::Alignment align = alignment();
    QRect sized(old.topLeft(), textSize);
    if (align & Qt::AlignHCenter) {
        sized.moveLeft(old.left() + (old.width() - textSize.width()) / 2);
    } else if (align & Qt::AlignRight) {
        sized.moveLeft(old.left() + old.width() - textSize.width());
    }
    if (align & Qt::AlignVCenter) {
        sized.moveTop(old.top() + (old.height() - textSize.height()) / 2);
    }
    setGeometry(sized);
}

void CHyperlinkStatic::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    // Only a link with a target reacts to hover. The m_hover check avoids repainting again on a
    // repeated enter event.
    if (m_target.isEmpty() || m_hover) {
        return;
    }
    m_hover = true;
    ApplyColor();
    repaint();
}

void CHyperlinkStatic::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    // Leaving clears hover even if the target was removed while the mouse was over the label.
    if (!m_hover) {
        return;
    }
    m_hover = false;
    ApplyColor();
    repaint();
}

void CHyperlinkStatic::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void CHyperlinkStatic::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A click needs both the left press and the release on this label; releasing outside its
    // rectangle cancels the click. m_pressed is cleared in either case.
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click) {
        OnClicked();
    }
}
