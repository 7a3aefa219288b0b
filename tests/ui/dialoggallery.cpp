// Shows one window of the desktop client on its own, with the texts it carries in real use, for
// tools/screenshots: the dialogs that the program reaches only later in a session (after a login, from
// the panes) can be looked at without them.
//
//   albrevo-dialog-gallery message|quicknote|buttons|progress
//   albrevo-dialog-gallery album
//   albrevo-dialog-gallery photo PICTURE-FILE
//   albrevo-dialog-gallery folder START-PATH

#include <cstdio>

#include <QApplication>
#include <QWidget>

#include "app/clientapp.h"
#include "app/serviceaddress.h"
#include "app/stringtable.h"
#include "image/imageholder.h"
#include "ui/controls/imagebutton.h"
#include "ui/controls/progressdlg.h"
#include "ui/dialogs/albumdlg.h"
#include "ui/dialogs/folderdialog.h"
#include "ui/dialogs/messagedlg.h"
#include "ui/dialogs/photodlg.h"
#include "ui/dialogs/quicknotedlg.h"
#include "ui/frame/uiuserinteraction.h"

using namespace Qt::StringLiterals;

namespace {

// The image buttons of the three panes, normal and disabled, as the panes configure them.
int ShowButtons()
{
    // Stack-owned; each button is created as its child and goes with it.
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
    // Buttons are 26 pixels high with 6 pixels between them, so y advances by 32 per entry.
    int y = 10;
    for (const Button& b : buttons) {
        // Each entry yields two identical buttons side by side, the left enabled and the right
        // disabled.
        for (int column = 0; column < 2; ++column) {
            auto* button = new CImageButton(QString::fromUtf16(b.text), &window);
            // A negative key selects the SetImage overload without a colour; any other value is
            // passed as an unsigned colour.
            if (b.key < 0) {
                button->SetImage(b.bitmap);
            } else {
                button->SetImage(b.bitmap, quint32(b.key));
            }
            button->SetImageAlignment(CImageButton::ImageLeft);
            // Columns are 190 apart: x is 10 for the left button and 200 for the right, each 180
            // wide.
            button->setGeometry(10 + column * 190, y, 180, 26);
            button->setEnabled(column == 0);
        }
        y += 32;
    }
    // Ten entries leave y at 10 + 10 * 32 = 330; adding 6 gives a height of 336.
    window.resize(390, y + 6);
    window.show();
    // Runs the event loop until the window is closed; its result becomes the program's exit code.
    return QApplication::exec();
}

// An album of the member being edited, with the topics the service offers.
int ShowAlbum()
{
    // Entries named SEPARATOR are appended as ordinary topics with ids of their own.
    const char16_t* names[] = {u"People: Family",     u"People: Friends",   u"People: Portraits",
                               u"SEPARATOR",          u"Places: Travel",    u"Places: Cities",
                               u"Places: Landscapes", u"SEPARATOR",         u"Nature: Animals",
                               u"Nature: Flowers",    u"Nature: Sea & Sky", u"SEPARATOR",
                               u"Events: Weddings",   u"Events: Parties",   u"Events: Holidays",
                               u"SEPARATOR",          u"Hobbies: Art",      u"Hobbies: Sports",
                               u"Hobbies: Cars",      u"SEPARATOR",         u"Other: Miscellaneous"};
    CTopicList topics;
    for (const char16_t* name : names) {
        // Ids run from 1 in list order, so id 5 is "Places: Travel", the topic set on the album
        // below.
        topics.append({int(topics.size()) + 1, QString::fromUtf16(name)});
    }
    CAlbum album;
    album.albumId = 1001;
    album.title = u"Summer on the Coast"_s;
    album.description = u"Two weeks by the sea: the harbour, the lighthouse and the long evenings on the "
                        u"beach."_s;
    album.keywords = u"sea harbour lighthouse"_s;
    album.topicId = 5;
    album.topicName = u"Travel"_s;
    CAlbumDlg dialog(album, topics);
    // exec runs the dialog modally, and its result becomes the exit code.
    return dialog.exec();
}

int ShowPhoto(const QString& file)
{
    CImageHolder picture;
    // A file that cannot be read ends the program with code 1 before any dialog is built.
    if (!picture.Load(file)) {
        std::fprintf(stderr, "albrevo-dialog-gallery: cannot read %s\n", qPrintable(file));
        return 1;
    }
    CPhoto photo;
    photo.photoId = 2001;
    photo.title = u"Harbour in the morning"_s;
    photo.caption = u"The boats come in before the fog lifts; taken from the old pier."_s;
    // GetSize also reports the bit depth through this variable, which is not used further.
    int bits = 0;
    // Width and height go straight into the photo record the dialog shows.
    picture.GetSize(photo.width, photo.height, bits);
    CPhotoDlg dialog(photo, picture);
    return dialog.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Set before any window so Qt's settings, read through these names, resolve to the client's
    // own store.
    QCoreApplication::setOrganizationName(QString::fromUtf16(CClientApp::kRegistryKey));
    QCoreApplication::setApplicationName(QString::fromUtf16(CClientApp::kAppName));
    // The dialogs reach messages and waits through this interaction object; it lives to the end of
    // main and is unset before the normal return.
    CUiUserInteraction seam;
    SetUserInteraction(&seam);
    // With no argument, which stays empty and falls through to the usage message.
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    int result = 0;
    if (which == u"message"_s) {
        CMessageDlg dialog(LoadString(ids::NoFavoriteUsers), LoadString(ids::EditFavoriteUsers),
                           WebSiteUrl() + u"/go?favoriteUsers"_s);
        result = dialog.exec();
    } else if (which == u"quicknote"_s) {
        CQuickNoteDlg note(u"Move photo #3 (Lighthouse at dusk) from position 3 to position 1?"_s, 108,
                           false);
        // ShowQuickNote runs the note, and its result becomes the exit code.
        result = note.ShowQuickNote();
    } else if (which == u"buttons"_s) {
        result = ShowButtons();
    } else if (which == u"progress"_s) {
        QWidget owner;
        owner.resize(300, 200);
        owner.show();
        CProgressDlg progress;
        // The caption is set before Create; status and position follow once the window exists.
        progress.SetCaption(u"Uploading Data"_s);
        progress.Create(&owner);
        progress.SetStatus(u"Uploading Data 412,160 of 1,048,576 bytes"_s);
        progress.SetPosition(39);
        // The progress window stays up while the event loop runs, until the windows are closed.
        result = QApplication::exec();
    } else if (which == u"album"_s) {
        result = ShowAlbum();
    } else if (which == u"photo"_s && argc > 2) {
        result = ShowPhoto(QString::fromLocal8Bit(argv[2]));
    } else if (which == u"folder"_s && argc > 2) {
        CFolderDialog dialog(QString::fromLocal8Bit(argv[2]), CFolderDialog::Select);
        // Run's boolean becomes exit code 1 or 0.
        result = dialog.Run() ? 1 : 0;
    } else {
        std::fprintf(stderr, "usage: albrevo-dialog-gallery message|quicknote|buttons|progress|album\n"
                             "       albrevo-dialog-gallery photo PICTURE-FILE | folder START-PATH\n");
        // Exit code 2 marks bad usage; no dialog was made.
        return 2;
    }
    SetUserInteraction(nullptr);
    return result;
}
