// Shows one window of the desktop client on its own, with the texts it carries in real use, for
// tools/screenshots: the dialogs that the program reaches only later in a session (after a login, from
// the panes) can be looked at without them.
//
//   albrevo-dialog-gallery message|quicknote|buttons|progress

#include <cstdio>

#include <QApplication>
#include <QWidget>

#include "app/clientapp.h"
#include "app/serviceaddress.h"
#include "app/stringtable.h"
#include "ui/controls/imagebutton.h"
#include "ui/dialogs/messagedlg.h"
#include "ui/controls/progressdlg.h"
#include "ui/dialogs/quicknotedlg.h"
#include "ui/frame/uiuserinteraction.h"

using namespace Qt::StringLiterals;

namespace {

// The image buttons of the three panes, normal and disabled, as the panes configure them.
int ShowButtons()
{
    QWidget window;
    window.setWindowTitle(u"Buttons"_s);
    struct Button {
        const char16_t* text;
        int bitmap;
        int key; // -1: no key colour
    };
    const Button buttons[] = {
        {u"Albrevo on the Web", 154, 0x0000FF},
        {u"Favorite Members", 175, 0xFFFFFF},
        {u"Back Up Your Photos", 183, 0xFFFFFF},
        {u"Options", 153, 0x0000FF},
        {u"Create", 148, 0x0000FF},
        {u"Edit", 149, 0x0000FF},
        {u"Delete", 147, 0x000000},
        {u"Invite Friends", 139, -1},
        {u"Send eCard", 150, 0xFF0000},
        {u"Order Prints && Gifts", 162, 0xFFFFFF},
    };
    int y = 10;
    for (const Button& b : buttons) {
        for (int column = 0; column < 2; ++column) {
            auto* button = new CImageButton(QString::fromUtf16(b.text), &window);
            if (b.key < 0) {
                button->SetImage(b.bitmap);
            } else {
                button->SetImage(b.bitmap, quint32(b.key));
            }
            button->SetImageAlignment(CImageButton::ImageLeft);
            button->setGeometry(10 + column * 190, y, 180, 26);
            button->setEnabled(column == 0);
        }
        y += 32;
    }
    window.resize(390, y + 6);
    window.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromUtf16(CClientApp::kRegistryKey));
    QCoreApplication::setApplicationName(QString::fromUtf16(CClientApp::kAppName));
    CUiUserInteraction seam;
    SetUserInteraction(&seam);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    int result = 0;
    if (which == u"message"_s) {
        CMessageDlg dialog(LoadString(ids::NoFavoriteUsers), LoadString(ids::EditFavoriteUsers),
                           WebSiteUrl() + u"/go?favoriteUsers"_s);
        result = dialog.exec();
    } else if (which == u"quicknote"_s) {
        CQuickNoteDlg note(u"Move photo #3 (Lighthouse at dusk) from position 3 to position 1?"_s, 108,
                           false);
        result = note.ShowQuickNote();
    } else if (which == u"buttons"_s) {
        result = ShowButtons();
    } else if (which == u"progress"_s) {
        QWidget owner;
        owner.resize(300, 200);
        owner.show();
        CProgressDlg progress;
        progress.SetCaption(u"Uploading Data"_s);
        progress.Create(&owner);
        progress.SetStatus(u"Uploading Data 412,160 of 1,048,576 bytes"_s);
        progress.SetPosition(39);
        result = QApplication::exec();
    } else {
        std::fprintf(stderr, "usage: albrevo-dialog-gallery message|quicknote|buttons|progress\n");
        return 2;
    }
    SetUserInteraction(nullptr);
    return result;
}
