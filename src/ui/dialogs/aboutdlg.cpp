/*
 * Builds the about box from a fixed template: the logo with its key colour replaced by the window
 * background, the program name in bold, the build text, two links and an OK button.
 */
#include "ui/dialogs/aboutdlg.h"

#include <QLabel>
#include <QPushButton>

#include "app/textformat.h"
#include "app/serviceaddress.h"
#include "app/stringtable.h"
#include "ui/controls/hyperlinkstatic.h"
#include "ui/controls/uiresources.h"

using namespace Qt::StringLiterals;

namespace {

// The logo's light green shows the button face.
constexpr quint32 kLogoBitmap = 164;
constexpr quint32 kLogoKey = 0xC0DCC0;

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : CTemplateDialog(parent, u"About Albrevo Assistant by Velmora"_s, 217, 96)
{
    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap::fromImage(ReplaceColor(
        LoadBitmapResource(int(kLogoBitmap)), ColorFromBbggrr(kLogoKey), palette().color(QPalette::Window))));
    // The logo does not go through the template rectangles. Only its corner is given in dialog
    // units, and its size is the pixmap's own.
    logo->move(Units().X(7), Units().Y(7));
    logo->resize(logo->sizeHint());

    QLabel* name = AddText(u"Albrevo Assistant by Velmora"_s, 7, 24, 203, 9);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    m_build = AddText(
        FormatText(u"Built on %s, version %s"_s, {LoadString(ids::BuildDate), LoadString(ids::BuildNumber)}),
        7, 36, 203, 8);

    AddText(u"web:"_s, 7, 52, 44, 8);
    // The links are created with no text; only their targets are set here.
    m_web = AddLink(QString(), 52, 52, 158, 8);
    m_web->SetLinkTarget(WebSiteUrl());
    AddText(u"questions?"_s, 7, 63, 44, 8);
    m_support = AddLink(QString(), 52, 63, 158, 8);
    // The support link is the web site's address with "/go?support" appended.
    m_support->SetLinkTarget(WebSiteUrl() + u"/go?support"_s);

    AddOkButton(u"OK"_s, 160, 76, 50, 14);
}

CAboutDlg::~CAboutDlg() = default;
