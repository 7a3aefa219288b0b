/*
 * Builds the albums pane: a tree of the member's own albums and favourite members, the album list
 * of whoever is selected, the command buttons, the busy animation, the picture banner and a
 * rotating text promotion line. Selecting in the tree refreshes the list, and every refresh or
 * list selection change rebuilds m_current and emits AlbumSelected with a pointer to it. Buttons
 * that change albums are enabled only while the list is the member's own, as IsOwnAlbumsUser
 * decides. Children are sized once when created and placed from those sizes by LayOutAlbumsPane on
 * every resize. BuildUserTree fills the tree and triggers the first listing.
 */
#include "ui/panes/panealbumsdlg.h"

#include <QPainter>
#include <QTimerEvent>

#include "app/browser.h"
#include "app/textformat.h"
#include "app/serviceaddress.h"
#include "app/settingsstore.h"
#include "app/stringtable.h"
#include "app/userinteraction.h"
#include "community/community.h"
#include "ui/controls/dialogunits.h"
#include "ui/controls/easylistctrl.h"
#include "ui/controls/hyperlinkstatic.h"
#include "ui/controls/imagebutton.h"
#include "ui/controls/keyedtreectrl.h"
#include "ui/controls/textdroptarget.h"
#include "ui/controls/uiresources.h"
#include "ui/controls/useraction.h"
#include "ui/dialogs/backupdlg.h"
#include "ui/dialogs/optionsdlg.h"
#include "ui/panes/busyanimation.h"
#include "ui/panes/ownalbums.h"
#include "ui/panes/promobanner.h"
#include "ui/panes/textpromotion.h"

using namespace Qt::StringLiterals;

namespace {

// Tooltips and texts of the pane, by their numbers in the string table.
constexpr int kWebPageTip = 22;
constexpr int kFavoritesTip = 23;
constexpr int kBackupTip = 24;
constexpr int kCreateTip = 14;
constexpr int kDeleteTip = 15;
constexpr int kEditTip = 16;
constexpr int kDragAlbumTip = 18;

// Artwork.
constexpr int kWebPageImage = 154;
constexpr int kFavoritesImage = 175;
constexpr int kBackupImage = 183;
constexpr int kOptionsImage = 153;
constexpr int kCreateImage = 148;
constexpr int kEditImage = 149;
constexpr int kDeleteImage = 147;
constexpr int kLogoImage = 164;
constexpr int kMyAlbumsImage = 174;
constexpr int kFavoriteUsersImage = 175;
constexpr int kFavoriteUserImage = 176;
constexpr int kBusyAnimation = 159;
// Key colours, written 0xBBGGRR.
constexpr quint32 kRed = 0x0000FF;
constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kBlack = 0x000000;
constexpr quint32 kLogoBackground = 0xC0DCC0;

// The album list's columns.
enum Column { TitleColumn = 0, PhotosColumn, ViewsColumn, DownloadsColumn, TopicColumn };

// Joins the web site address with a path that starts with a slash.
QString Page(const QString& path)
{
    return WebSiteUrl() + path;
}

} // namespace

CPaneAlbumsDlg::CPaneAlbumsDlg(CCommunity& community, QWidget* parent) : QWidget(parent), m_session(community)
{
    // An album ID of -1 marks that no album is current.
    m_current.albumId = -1;
    // The logo's light green background takes the colour of the pane around it.
    m_logo = ReplaceColor(LoadBitmapResource(kLogoImage), ColorFromBbggrr(kLogoBackground),
                          palette().color(QPalette::Active, QPalette::Button));
    // The promotion line first polls at the retry interval, and RotateTextPromotion switches to
    // the turn interval once promotions exist.
    m_promotionTimer.start(kPromotionRetryMs, this);
    // Controls come first, because the layout reads the sizes that CreateControls records.
    CreateControls();
    ApplyLayout();
}

CPaneAlbumsDlg::~CPaneAlbumsDlg() = default;

void CPaneAlbumsDlg::CreateControls()
{
    // Converts the template's dialog units into pixels for the pane's font.
    const CDialogUnits units(font());

    m_list = new CEasyListCtrl(this);
    // Column widths are the pane's own and are never stored; the order is the member's, never sorted.
    m_list->Configure();
    m_list->EnableDragSource(true);
    m_list->SetHeadersClickable(false);
    m_list->AddColumn(u"Album Title"_s, 210, CEasyListCtrl::ValueType::Text);
    m_list->AddColumn(u"Photos"_s, 50, CEasyListCtrl::ValueType::Integer);
    m_list->AddColumn(u"Views"_s, 85, CEasyListCtrl::ValueType::Text);
    m_list->AddColumn(u"Downloads"_s, 85, CEasyListCtrl::ValueType::Text);
    m_list->AddColumn(u"Topic"_s, 80, CEasyListCtrl::ValueType::Text);
    m_list->setToolTip(LoadString(kDragAlbumTip));
    // The drop target sits on the viewport, whose coordinates the rows are found by.
    m_dropTarget = new CTextDropTarget(m_list->viewport());

    m_tree = new CKeyedTreeCtrl(this);
    m_tree->setRootIsDecorated(true);

    const auto makeButton = [&](const QString& text, int imageId, quint32 key, int tip, int cx, int cy) {
        auto* button = new CImageButton(text, this);
        button->SetImage(imageId, key);
        button->SetImageAlignment(CImageButton::ImageLeft);
        // A tip of 0 leaves the button without a tooltip, as for Options.
        if (tip > 0) {
            button->SetTooltip(tip);
        }
        button->resize(units.Size(cx, cy));
        return button;
    };
    m_web = makeButton(u"Albrevo on the Web"_s, kWebPageImage, kRed, kWebPageTip, 93, 14);
    m_favorites = makeButton(u"Favorite Members"_s, kFavoritesImage, kWhite, kFavoritesTip, 80, 14);
    m_backup = makeButton(u"Back Up Your Photos"_s, kBackupImage, kWhite, kBackupTip, 91, 14);
    m_options = makeButton(u"Options"_s, kOptionsImage, kRed, 0, 49, 14);
    m_create = makeButton(u"Create"_s, kCreateImage, kRed, kCreateTip, 42, 14);
    m_edit = makeButton(u"Edit"_s, kEditImage, kRed, kEditTip, 42, 14);
    m_delete = makeButton(u"Delete"_s, kDeleteImage, kBlack, kDeleteTip, 42, 14);

    m_animation = new CBusyAnimation(this);
    m_animation->resize(units.Size(88, 14));
    // If the resource yields no frames, the animation paints nothing.
    m_animation->Open(kBusyAnimation);

    m_banner = new CPromoBanner(m_session, this);
    // In a narrow pane the banner reaches over the button row: the buttons stay in front, usable.
    m_banner->lower();

    // The line shows nothing until the first promotion turns up.
    m_promotion = new CHyperlinkStatic(QString(), this);
    m_promotion->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_promotion->SetAutoSize(false);
    m_promotion->SetUnderline(false);
    m_promotion->resize(units.Size(55, 8));

    // These sizes are read once, after each child is sized, and the layout keeps them on every
    // resize.
    m_sizes.webButton = m_web->size();
    m_sizes.favoritesButton = m_favorites->size();
    m_sizes.backupButton = m_backup->size();
    m_sizes.optionsButton = m_options->size();
    m_sizes.animation = m_animation->size();
    m_sizes.banner = m_banner->size();
    m_sizes.createButton = m_create->size();
    m_sizes.editButton = m_edit->size();
    m_sizes.deleteButton = m_delete->size();
    m_sizes.treeRight = units.X(7 + 89);
    m_sizes.promotionHeight = m_promotion->height();

    connect(m_tree, &CKeyedTreeCtrl::SelChanged, this, &CPaneAlbumsDlg::OnTreeSelChanged);
    connect(m_list, &CEasyListCtrl::ListSelChanged, this, &CPaneAlbumsDlg::OnListSelChanged);
    connect(m_web, &QPushButton::clicked, this, &CPaneAlbumsDlg::OnWebPage);
    connect(m_favorites, &QPushButton::clicked, this, &CPaneAlbumsDlg::OnFavoriteMembers);
    connect(m_options, &QPushButton::clicked, this, &CPaneAlbumsDlg::OnOptions);
    connect(m_backup, &QPushButton::clicked, this, &CPaneAlbumsDlg::OnBackup);
    connect(m_create, &QPushButton::clicked, this, &CPaneAlbumsDlg::OnCreateAlbum);
    connect(m_edit, &QPushButton::clicked, this, &CPaneAlbumsDlg::OnEditAlbum);
    connect(m_delete, &QPushButton::clicked, this, &CPaneAlbumsDlg::OnDeleteAlbum);
    connect(m_dropTarget, &CTextDropTarget::DragEnterNotify, this, &CPaneAlbumsDlg::OnDragEnter);
    connect(m_dropTarget, &CTextDropTarget::DragOverNotify, this, &CPaneAlbumsDlg::OnDragOver);
    connect(m_dropTarget, &CTextDropTarget::DragLeaveNotify, this, &CPaneAlbumsDlg::OnDragLeave);
    connect(m_dropTarget, &CTextDropTarget::DropNotify, this, &CPaneAlbumsDlg::OnDrop);

    // The tree is still empty, so no user is selected and the member-only buttons start disabled.
    EnableButtons();
}

AlbumsPaneLayout CPaneAlbumsDlg::Layout() const
{
    // Recomputed from the pane's current size on each call, so painting and placing always agree.
    return LayOutAlbumsPane(size(), m_sizes);
}

void CPaneAlbumsDlg::ApplyLayout()
{
    const AlbumsPaneLayout layout = Layout();
    m_web->setGeometry(layout.webButton);
    m_favorites->setGeometry(layout.favoritesButton);
    m_backup->setGeometry(layout.backupButton);
    m_options->setGeometry(layout.optionsButton);
    m_animation->setGeometry(layout.animation);
    m_banner->setGeometry(layout.banner);
    m_banner->setVisible(layout.bannerFits);
    m_tree->setGeometry(layout.tree);
    m_list->setGeometry(layout.list);
    m_create->setGeometry(layout.createButton);
    m_edit->setGeometry(layout.editButton);
    m_delete->setGeometry(layout.deleteButton);
    m_promotion->setGeometry(layout.promotion);
    // The logo is painted rather than being a child, so the pane repaints to move it.
    update();
}

void CPaneAlbumsDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ApplyLayout();
}

void CPaneAlbumsDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Draws the logo at the spot the current layout gives it.
    painter.drawImage(Layout().logo, m_logo);
}

void CPaneAlbumsDlg::SetProgressReceiver(CHttpNotifyReceiver* receiver)
{
    m_banner->SetProgressReceiver(receiver);
}

void CPaneAlbumsDlg::SetBusy(bool busy)
{
    if (busy) {
        m_animation->Start();
    } else {
        m_animation->Stop();
    }
}

void CPaneAlbumsDlg::ShowBusyFrame()
{
    m_animation->ShowDueFrame();
}

void CPaneAlbumsDlg::RequestImagePromo()
{
    m_banner->RequestImagePromo();
}

// A selected favourite yields its own name. The My Albums root, recognised by its string-table
// text, yields the session's user name. The Favorite Users root, or no selection, yields an empty
// string.
QString CPaneAlbumsDlg::SelectedUser() const
{
    QString text;
    qint64 data = 0;
    if (m_tree->SelectedChild(text, data)) {
        return text;
    }
    if (m_tree->SelectedRoot(text, data) && text == LoadString(ids::MyAlbums)) {
        return m_session.UserName();
    }
    return {};
}

bool CPaneAlbumsDlg::ShowsOwnAlbums() const
{
    return IsOwnAlbumsUser(m_session, SelectedUser());
}

int CPaneAlbumsDlg::SelectedAlbumRow() const
{
    return m_list->SelectedRow();
}

int CPaneAlbumsDlg::AlbumIdAt(int row) const
{
    // Out-of-range rows, including -1 for no selection, give 0, which AnnounceCurrentAlbum treats
    // as no album.
    if (row < 0 || row >= m_list->RowCount()) {
        return 0;
    }
    // The album ID was stored as the title cell's data when the row was filled.
    return int(m_list->GetCellData(row, TitleColumn));
}

int CPaneAlbumsDlg::RowOfAlbum(int albumId) const
{
    // A linear scan that returns -1 when no row holds the ID.
    for (int row = 0; row < m_list->RowCount(); ++row) {
        if (AlbumIdAt(row) == albumId) {
            return row;
        }
    }
    return -1;
}

void CPaneAlbumsDlg::BuildUserTree()
{
    const QString favoriteUsers = LoadString(ids::FavoriteUsers);
    const QString myAlbums = LoadString(ids::MyAlbums);
    {
        // The tree is filled whole before anything listens to its selection.
        const QSignalBlocker quiet(m_tree);
        m_tree->RemoveAll();
        m_tree->AddRoot(myAlbums);
        m_tree->SetItemImage(myAlbums, {}, kMyAlbumsImage, Qt::black);
        m_tree->AddRoot(favoriteUsers);
        m_tree->SetItemImage(favoriteUsers, {}, kFavoriteUsersImage, Qt::black);
    }
    // The child rows below come from the session's favourite list as it stands after this call.
    m_session.getFavoriteUsers(true);
    {
        const QSignalBlocker quiet(m_tree);
        for (const CFavoriteUser& user : m_session.FavoriteUsers()) {
            // Each favourite's user ID is kept as its item's data.
            m_tree->AddChild(favoriteUsers, user.userName, user.userId);
            m_tree->SetItemImage(favoriteUsers, user.userName, kFavoriteUserImage, Qt::black);
        }
        m_tree->ExpandAll();
    }
    // Selecting lists the member's albums, through the tree's selection handler.
    m_tree->Select(myAlbums);
}

void CPaneAlbumsDlg::OnTreeSelChanged()
{
    RunUserAction([this] {
        // An empty user means that the Favorite Users root itself, or nothing, is selected, and
        // neither has an album list of its own.
        if (SelectedUser().isEmpty()) {
            const QString favoriteUsers = LoadString(ids::FavoriteUsers);
            const QTreeWidgetItem* root = m_tree->Find(favoriteUsers);
            if (root == nullptr) {
                // The tree is not built yet: there is nobody to list.
            } else if (root->childCount() > 0) {
                // Selecting the first favourite runs this handler again, for him.
                if (m_tree->Select(favoriteUsers, root->child(0)->text(0))) {
                    return;
                }
            } else {
                UserInteraction().ShowLinkMessage(LoadString(ids::NoFavoriteUsers),
                                                  LoadString(ids::EditFavoriteUsers),
                                                  Page(u"/go?favoriteUsers"_s));
                // When this selection succeeds, the handler runs again for My Albums and this run
                // ends. Otherwise the list is refreshed for nobody and comes out empty.
                if (m_tree->Select(LoadString(ids::MyAlbums))) {
                    return;
                }
            }
        }
        // -1 asks RefreshAlbumList to pick the row itself.
        RefreshAlbumList(-1);
    });
}

void CPaneAlbumsDlg::RefreshAlbumList(int selectRow)
{
    m_list->RemoveAll();
    const QString user = SelectedUser();
    // own decides the tooltip, the count columns, whether a remembered row is used, and the
    // buttons.
    const bool own = ShowsOwnAlbums();
    // The hint to drag albums is for albums that can be moved.
    m_list->setToolTip(own ? LoadString(kDragAlbumTip) : QString());

    if (!user.isEmpty()) {
        // A copy: fetching the list on first use runs an exchange, and nothing may change it under us.
        const CAlbumList albums = m_session.GetAlbumList(user);
        const QString unlimitedOnly = LoadString(ids::UnlimitedOnly);
        // Views and downloads are shown only for the member's own albums and appear as a dash
        // otherwise. A negative count shows the unlimited-only text, and any other count is
        // written with thousands separators.
        const auto count = [&](int value) {
            if (!own) {
                return u"-"_s;
            }
            return value < 0 ? unlimitedOnly : FormatWithThousands(value);
        };
        for (const CAlbum& album : albums) {
            const int row = m_list->AddRow();
            m_list->SetCellText(row, TitleColumn, album.title);
            m_list->SetCellValue(row, PhotosColumn, album.photoCount);
            m_list->SetCellText(row, ViewsColumn, count(album.views));
            m_list->SetCellText(row, DownloadsColumn, count(album.downloads));
            m_list->SetCellText(row, TopicColumn, album.topicName);
            m_list->SetCellData(row, TitleColumn, album.albumId);
        }
    }

    const int rows = m_list->RowCount();
    if (rows > 0) {
        // Only the member's own list restores a stored row or honours a requested one. For
        // example, an own list of 3 rows with a stored row of 5 selects row 0, and another user's
        // list always starts at row 0.
        int row = selectRow;
        if (row < 0) {
            row = own ? Settings().Read(settings::AlbumSel) : 0;
        } else if (!own) {
            row = 0;
        }
        if (row < 0 || row >= rows) {
            row = 0;
        }
        m_list->SelectRow(row);
    }
    // Announced even for an empty list, so that listeners learn there is no album.
    AnnounceCurrentAlbum();
    EnableButtons();
}

void CPaneAlbumsDlg::EnableButtons()
{
    const bool own = ShowsOwnAlbums();
    m_backup->setEnabled(own);
    m_create->setEnabled(own);
    // Edit and Delete also need a row to act on.
    m_edit->setEnabled(own && m_list->RowCount() > 0);
    m_delete->setEnabled(own && m_list->RowCount() > 0);
}

void CPaneAlbumsDlg::AnnounceCurrentAlbum()
{
    // Reset first, so a stale album is never announced when nothing is found.
    m_current = CAlbum();
    m_current.albumId = -1;
    const int albumId = AlbumIdAt(m_list->SelectedRow());
    if (albumId >= 1) {
        const CAlbum found = m_session.FindAlbum(SelectedUser(), albumId);
        // A returned ID below 1 means the session has no such album.
        if (found.albumId >= 1) {
            m_current = found;
        }
    }
    // Receivers get a pointer to the member, which holds this album until the next announcement
    // overwrites it.
    emit AlbumSelected(&m_current);
}

void CPaneAlbumsDlg::OnListSelChanged()
{
    RunUserAction([this] {
        AnnounceCurrentAlbum();
        if (ShowsOwnAlbums()) {
            // Only an own list's row is stored, and RefreshAlbumList restores a stored row only
            // for such a list.
            Settings().Write(settings::AlbumSel, m_list->SelectedRow());
        }
    });
}

void CPaneAlbumsDlg::OnWebPage()
{
    OpenUrlInBrowser(Page(u"/go?albrevo"_s));
}

void CPaneAlbumsDlg::OnFavoriteMembers()
{
    OpenUrlInBrowser(Page(u"/go?favoriteusers"_s));
}

void CPaneAlbumsDlg::OnOptions()
{
    RunUserAction([this] {
        COptionsDlg dialog(this);
        dialog.exec();
    });
}

void CPaneAlbumsDlg::OnBackup()
{
    RunUserAction([this] {
        if (!ShowsOwnAlbums()) {
            return;
        }
        // Read before the dialog, whose work reorders the list.
        const int albumId = m_current.albumId;
        {
            CBackupDlg dialog(m_session, this);
            dialog.exec();
        }
        // The backup leaves the member's list in album ID order, while the rows still show the old
        // order: list it again, keeping the album that was selected.
        if (!ShowsOwnAlbums()) {
            return;
        }
        // Rows are filled in the session list's order, so an index found here is the row to
        // select.
        const CAlbumList& albums = m_session.GetAlbumList(m_session.UserName());
        int row = -1;
        for (int i = 0; i < albums.size(); ++i) {
            if (albums[i].albumId == albumId) {
                // If an ID appears twice, the last match is kept, and no match falls back to row
                // 0.
                row = i;
            }
        }
        RefreshAlbumList(row < 0 ? 0 : row);
        if (m_list->RowCount() > 0) {
            Settings().Write(settings::AlbumSel, m_list->SelectedRow());
        }
    });
}

void CPaneAlbumsDlg::OnCreateAlbum()
{
    RunUserAction([this] { CreateAlbum(); });
}

void CPaneAlbumsDlg::OnEditAlbum()
{
    RunUserAction([this] { EditAlbum(); });
}

void CPaneAlbumsDlg::OnDeleteAlbum()
{
    RunUserAction([this] { DeleteAlbum(); });
}

void CPaneAlbumsDlg::timerEvent(QTimerEvent* event)
{
    // Other timers go to the base class.
    if (event->timerId() != m_promotionTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    RunUserAction([this] { RotateTextPromotion(); });
}

void CPaneAlbumsDlg::RotateTextPromotion()
{
    const QStringList& promotions = m_session.Promotions();
    if (promotions.isEmpty()) {
        // Until the login brings promotions, the line keeps trying every half second.
        return;
    }
    // TurnTextPromotion takes the stored position and the count, and gives the index to show now
    // and the position to store, so the rotation carries on across runs.
    const TextPromotionTurn turn =
        TurnTextPromotion(Settings().Read(settings::TextPromoPos), int(promotions.size()));
    const TextPromotionLine line = ParseTextPromotion(promotions[turn.index]);
    m_promotion->setText(line.text);
    m_promotion->SetLinkTarget(line.link);
    m_promotion->SetUnderline(line.underline);
    // Repaints at once rather than waiting for the event loop.
    m_promotion->repaint();
    Settings().Write(settings::TextPromoPos, turn.nextPos);
    // Starting again sets the timer to the turn interval in place of the retry interval.
    m_promotionTimer.start(kPromotionTurnMs, this);
}
