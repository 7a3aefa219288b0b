/*
 * Drives the thumbnail pane of one album: it keeps one CSlideWnd cell per photo of the selected
 * album, hands them to the strip view and reports the chosen photo onward through AlbumSelected.
 * Album switches, photo changes and edits of the shown album all end in Rebuild. Rebuild reuses
 * cells within one album, enables the three buttons by ownership and photo count, and starts
 * thumbnail fetches. At most kParallelFetches transfers run at once: Rebuild starts the first
 * ones, and each queued ThumbnailLoaded report starts the next through the shared m_nextFetch
 * cursor. Reordering, deleting and dropping files ask questions or open dialogs, so each checks
 * the album again once the event loop has run.
 */
#include "ui/panes/paneslidesdlg.h"

#include <algorithm>
#include <climits>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "app/textformat.h"
#include "app/stringtable.h"
#include "app/userinteraction.h"
#include "community/community.h"
#include "ui/controls/dialogunits.h"
#include "ui/controls/dragpayload.h"
#include "ui/controls/imagebutton.h"
#include "ui/controls/useraction.h"
#include "ui/dialogs/addphotosflow.h"
#include "ui/dialogs/quicknotedlg.h"
#include "ui/panes/ownalbums.h"
#include "ui/panes/slidestripview.h"
#include "ui/panes/slidewnd.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kAddPhotosTip = 9;
constexpr int kDeleteTip = 10;
constexpr int kInviteTip = 11;
constexpr int kDragTip = 17;
constexpr int kAddPhotosBitmap = 148;
constexpr int kInviteBitmap = 139;
constexpr int kDeleteBitmap = 147;
// Space in pixels that Layout keeps around the strip view and between the view, the button row and
// the bottom edge.
constexpr int kMargin = 8;

// Builds one action button with its picture left of the text, a tooltip taken by number and a
// fixed size; the caller sets the picture itself.
CImageButton* MakeButton(const QString& text, QWidget* parent, QSize size, int tooltip)
{
    auto* button = new CImageButton(text, parent);
    button->SetImageAlignment(CImageButton::ImageLeft);
    button->SetTooltip(tooltip);
    button->resize(size);
    return button;
}

} // namespace

CPaneSlidesDlg::CPaneSlidesDlg(CCommunity& community, QWidget* parent)
    : QWidget(parent), m_community(community), m_view(nullptr), m_flow(new CAddPhotosFlow(community, this))
{
    // Button and pane sizes are given in dialog units of the widget's font rather than in pixels.
    const CDialogUnits units(font());
    m_addPhotos = MakeButton(u"Add Photos"_s, this, units.Size(58, 14), kAddPhotosTip);
    m_addPhotos->SetImage(kAddPhotosBitmap, 0x0000FF);
    m_invite = MakeButton(u"Invite Friends"_s, this, units.Size(71, 14), kInviteTip);
    m_invite->SetImage(kInviteBitmap);
    m_delete = MakeButton(u"Delete"_s, this, units.Size(52, 14), kDeleteTip);
    m_delete->SetImage(kDeleteBitmap, 0x000000);
    m_view = new CSlideStripView(this);
    setAcceptDrops(true);
    resize(units.Size(254, 140));

    // Each button click runs its action through RunUserAction, as the other member-started slots
    // below do.
    connect(m_addPhotos, &QPushButton::clicked, this, [this] { RunUserAction([this] { AddPhotos(); }); });
    connect(m_invite, &QPushButton::clicked, this, [this] { RunUserAction([this] { InviteFriends(); }); });
    connect(m_delete, &QPushButton::clicked, this, [this] { RunUserAction([this] { DeleteSelected(); }); });
    connect(m_view, &CSlideStripView::CellSelected, this, &CPaneSlidesDlg::OnCellSelected);
    connect(m_view, &CSlideStripView::SlideDropped, this,
            [this](int source, int target) { RunUserAction([&] { OnSlideDropped(source, target); }); });
    connect(m_view, &CSlideStripView::StatusText, this, &CPaneSlidesDlg::StatusText);
    connect(m_view, &CSlideStripView::DeleteRequested, this, [this] {
        // The key does what the button does, and only where the button may.
        if (m_delete->isEnabled()) {
            RunUserAction([this] { DeleteSelected(); });
        }
    });
    connect(m_view, &CSlideStripView::EditRequested, this, &CPaneSlidesDlg::EditRequested);
    // The add-photos flow reports each album it changed; OnAlbumChanged acts only on the one
    // shown.
    connect(m_flow, &CAddPhotosFlow::AlbumChanged, this, &CPaneSlidesDlg::OnAlbumChanged);
    connect(m_view, &CSlideStripView::FilesDropped, this, &CPaneSlidesDlg::OnFilesDropped);

    // The buttons stay disabled until Rebuild has an album and knows whether the member owns it.
    m_addPhotos->setEnabled(false);
    m_invite->setEnabled(false);
    m_delete->setEnabled(false);
    Layout();
}

CPaneSlidesDlg::~CPaneSlidesDlg() = default;

void CPaneSlidesDlg::SetProgressReceiver(CHttpNotifyReceiver* receiver)
{
    m_progress = receiver;
    // Cells made later get the receiver in Rebuild; only the existing ones need it here.
    for (CSlideWnd* cell : std::as_const(m_cells)) {
        cell->SetProgressReceiver(receiver);
    }
}

void CPaneSlidesDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

// Invite is centred at the bottom, with Add Photos and Delete 2 pixels to its left and right, all
// bottom-aligned kMargin above the edge; the view fills the rest. Example: width 400 and Invite
// 150 wide give inviteLeft 125. The max with 0 keeps a pane that is too small from giving the view
// a negative size.
void CPaneSlidesDlg::Layout()
{
    const int bottom = height() - kMargin;
    const QSize invite = m_invite->size();
    const int inviteLeft = (width() - invite.width()) / 2;
    m_invite->move(inviteLeft, bottom - invite.height());
    m_addPhotos->move(inviteLeft - 2 - m_addPhotos->width(), bottom - m_addPhotos->height());
    m_delete->move(inviteLeft + invite.width() + 2, bottom - m_delete->height());
    const int viewBottom = bottom - invite.height() - kMargin;
    m_view->setGeometry(kMargin, kMargin, std::max(width() - 2 * kMargin, 0),
                        std::max(viewBottom - kMargin, 0));
}

bool CPaneSlidesDlg::IsOwnAlbum() const
{
    return IsOwnAlbumsUser(m_community, m_owner);
}

CAlbum CPaneSlidesDlg::CurrentAlbum()
{
    // An album ID of 0 or below gives a default CAlbum without asking the community.
    return m_albumId > 0 ? m_community.FindAlbum(m_owner, m_albumId) : CAlbum();
}

// Null counts as album 0, which is never the same album, so clearing always resets the selection.
void CPaneSlidesDlg::OnAlbumSelected(const CAlbum* album)
{
    RunUserAction([&] {
        const int albumId = album != nullptr ? album->albumId : 0;
        const QString owner = album != nullptr ? album->owner : QString();
        const bool same = albumId == m_albumId && owner == m_owner && albumId > 0;
        int keepPhoto = 0;
        // Selecting the album already shown again keeps the selected place and also the selected
        // photo by ID, so Rebuild can follow that photo if it moved; any other album starts at
        // place 0.
        if (same) {
            const int selected = m_view->SelectedIndex();
            keepPhoto = selected >= 0 && selected < int(m_cells.size()) ? m_cells[selected]->PhotoId() : 0;
        }
        // SelectedIndex can be -1 when nothing is selected; it then becomes place 0.
        const int keepIndex = same ? std::max(m_view->SelectedIndex(), 0) : 0;
        m_albumId = albumId;
        m_owner = owner;
        Rebuild(keepIndex, keepPhoto);
    });
}

void CPaneSlidesDlg::OnPhotosChanged(int refetch)
{
    RunUserAction([&] {
        // A non-zero refetch has the community fetch the album's photos again before the rebuild;
        // the selected place is kept either way.
        if (refetch != 0 && m_albumId > 0) {
            m_community.getAllPhotos(m_albumId, true);
        }
        Rebuild(m_view->SelectedIndex());
    });
}

void CPaneSlidesDlg::OnAlbumChanged(int albumId)
{
    if (albumId != m_albumId) {
        return;
    }
    // Rebuild clamps INT_MAX to the last place, so the last photo is selected. AlbumsChanged is
    // sent only for the album shown.
    RunUserAction([this] { Rebuild(INT_MAX); });
    emit AlbumsChanged();
}

void CPaneSlidesDlg::Rebuild(int selectIndex, int selectPhotoId)
{
    // The view is emptied first, so it holds no cell while m_cells is being replaced.
    m_view->SetCells({}, CSlideWnd::kWidth, CSlideWnd::kHeight);
    const QList<CSlideWnd*> previous = m_cells;
    // Cells may be reused only when they were made for this same album and owner.
    const bool sameAlbum = m_cellsAlbumId == m_albumId && m_cellsOwner == m_owner;
    m_cells.clear();
    m_cellsAlbumId = m_albumId;
    m_cellsOwner = m_owner;

    // No album (ID below 1) means no list, no cells and count 0.
    const CPhotoList* photos = m_albumId >= 1 ? m_community.GetPhotoList(m_albumId, true) : nullptr;
    const int count = photos != nullptr ? int(photos->size()) : 0;
    const bool own = IsOwnAlbum();
    // Add needs an own album; Delete also needs at least one photo; Invite needs only a photo,
    // whoever owns the album.
    m_addPhotos->setEnabled(m_albumId >= 1 && own);
    m_delete->setEnabled(m_albumId >= 1 && own && count > 0);
    m_invite->setEnabled(count > 0);
    m_view->SetFilesAccepted(AcceptsFiles());

    // Within one album a photo keeps its cell, and with it the thumbnail already fetched; the other
    // cells go, deleted only once every handler that may hold them (a running drag among them) is done.
    QList<CSlideWnd*> spare = sameAlbum ? previous : QList<CSlideWnd*>();
    // With another album, every old cell is discarded and spare stays empty.
    for (CSlideWnd* cell : previous) {
        if (!sameAlbum) {
            cell->Discard();
        }
    }
    for (int i = 0; i < count; ++i) {
        const CPhoto& photo = (*photos)[i];
        const auto kept = std::find_if(spare.begin(), spare.end(), [&](const CSlideWnd* cell) {
            // A cell that fetched nothing yet is as good as a new one.
            return cell->PhotoId() == photo.photoId &&
                   (cell->ThumbnailUrl().isEmpty() || cell->ThumbnailUrl() == photo.thumbnailUrl);
        });
        CSlideWnd* cell = nullptr;
        if (kept != spare.end()) {
            cell = *kept;
            spare.erase(kept);
            // A kept cell keeps its thumbnail and fetch state; only its title is refreshed.
            cell->SetTitle(photo.title);
        } else {
            // The connection is queued, so a finished thumbnail advances the fetch chain from the
            // event loop, not from inside the cell's own handler.
            cell = new CSlideWnd(m_view->CellParent());
            cell->SetPhotoId(photo.photoId);
            cell->SetProgressReceiver(m_progress);
            connect(cell, &CSlideWnd::ThumbnailLoaded, this, &CPaneSlidesDlg::OnThumbnailLoaded,
                    Qt::QueuedConnection);
        }
        // Place, drag permission and tooltip are set on kept and new cells alike, since places and
        // ownership may have changed.
        cell->SetIndex(i);
        cell->SetDragEnabled(own);
        if (own) {
            cell->SetTooltip(kDragTip);
        } else {
            cell->setToolTip(QString());
        }
        m_cells.append(cell);
    }
    // What is left here are cells of the same album whose photo is gone or whose thumbnail address
    // changed.
    for (CSlideWnd* cell : std::as_const(spare)) {
        cell->Discard();
    }

    if (count > 0) {
        // The cursor starts at 0 again. StartNextFetch skips cells that already have a picture or
        // are fetching, so kept cells are not fetched twice. Example: with five new cells, the
        // loop starts cells 0 and 1, then stops at two running.
        m_nextFetch = 0;
        while (FetchesRunning() < kParallelFetches && m_nextFetch < count) {
            StartNextFetch();
        }
        m_view->SetCells(m_cells, CSlideWnd::kWidth, CSlideWnd::kHeight);
        // Example: with 7 photos, selectIndex INT_MAX gives place 6 and -1 gives 0. A photo ID
        // that is still in the list overrides the place.
        int select = std::clamp(selectIndex, 0, count - 1);
        if (selectPhotoId > 0) {
            for (int i = 0; i < count; ++i) {
                if (m_cells[i]->PhotoId() == selectPhotoId) {
                    select = i;
                    break;
                }
            }
        }
        m_view->Select(select);
        m_view->ScrollSelectedIntoView();
        return;
    }
    m_nextFetch = 0;
    // With no photos, the photo pane is told to show the album without a photo.
    emit AlbumSelected(CurrentAlbum(), 0);
}

int CPaneSlidesDlg::FetchesRunning() const
{
    return int(std::count_if(m_cells.begin(), m_cells.end(),
                             [](const CSlideWnd* cell) { return cell->IsFetching(); }));
}

// Moves the cursor forward until one transfer has started. A cell whose photo has left the list is
// skipped, and so is one whose SetContent started no transfer; the next cell is then tried.
void CPaneSlidesDlg::StartNextFetch()
{
    const CPhotoList* photos = m_albumId >= 1 ? m_community.GetPhotoList(m_albumId, false) : nullptr;
    while (m_nextFetch < int(m_cells.size())) {
        CSlideWnd* cell = m_cells[m_nextFetch++];
        if (photos == nullptr || cell->HasPicture() || cell->IsFetching()) {
            continue;
        }
        // The cell names its photo: the list may have changed since the cells were made.
        const auto photo = std::find_if(photos->begin(), photos->end(),
                                        [&](const CPhoto& p) { return p.photoId == cell->PhotoId(); });
        if (photo == photos->end()) {
            continue;
        }
        cell->SetContent(photo->title, photo->thumbnailUrl, photo->photoId);
        if (cell->IsFetching()) {
            return;
        }
    }
}

void CPaneSlidesDlg::OnThumbnailLoaded(int serial)
{
    // A report of a cell that was replaced since belongs to a chain that has ended.
    const bool current = std::any_of(m_cells.begin(), m_cells.end(),
                                     [serial](const CSlideWnd* cell) { return cell->Serial() == serial; });
    // A finished transfer frees a slot, so one more starts; the count check keeps the limit when
    // reports arrive close together.
    if (current && FetchesRunning() < kParallelFetches) {
        StartNextFetch();
    }
}

void CPaneSlidesDlg::OnCellSelected(int photoId)
{
    RunUserAction([&] { emit AlbumSelected(CurrentAlbum(), photoId); });
}

void CPaneSlidesDlg::OnSlideDropped(int source, int target)
{
    // Only the owner may reorder, and a drop on its own place changes nothing.
    if (!IsOwnAlbum() || source == target || m_albumId < 1) {
        return;
    }
    const CPhotoList* photos = m_community.GetPhotoList(m_albumId, true);
    const int count = photos != nullptr ? int(photos->size()) : 0;
    if (source < 0 || target < 0 || source >= count || target >= count) {
        return;
    }
    // Copies: the note below runs its own event loop, in which the list may be fetched again.
    const CPhotoList before = *photos;
    // The question counts places from 1 and puts "Untitled" in place of an empty title.
    const QString title = before[source].title.isEmpty() ? u"Untitled"_s : before[source].title;
    const QString question = FormatText(u"%s #%i (%s) from position %i to position %i?"_s,
                                        {LoadString(ids::MovePhoto), QString::number(source + 1), title,
                                         QString::number(source + 1), QString::number(target + 1)});
    CQuickNoteDlg note(question, ids::MovePhoto, false, window());
    if (note.ShowQuickNote() != QDialog::Accepted) {
        return;
    }
    // Whatever changed meanwhile, the move is made only on the photos the member was asked about.
    const CPhotoList* now = m_albumId >= 1 ? m_community.GetPhotoList(m_albumId, true) : nullptr;
    // Ownership, list size and each photo ID place by place must still match the copy; any
    // difference drops the move without a word.
    if (now == nullptr || now->size() != before.size() || !IsOwnAlbum()) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        if ((*now)[i].photoId != before[i].photoId) {
            return;
        }
    }
    // Example: moving place 4 to place 1 gives photos 1 to 3, each with the next one's position,
    // then photo 4 with place 1's old position.
    const CPhotoList changed = ReorderedPhotos(*now, source, target);
    if (changed.isEmpty() || !m_community.updatePhotos(m_albumId, changed, true)) {
        return;
    }
    // The target is selected at once. The rebuild is posted so it runs after the drop's handlers
    // are done, and refetch 0 keeps the session's list as updated.
    m_view->Select(target);
    QMetaObject::invokeMethod(
        this, [this] { OnPhotosChanged(0); }, Qt::QueuedConnection);
}

void CPaneSlidesDlg::AddPhotos()
{
    // The button is enabled only under these conditions, but they are checked again when the
    // action runs.
    if (m_albumId >= 1 && IsOwnAlbum()) {
        m_flow->AddPhotos(m_albumId);
    }
}

void CPaneSlidesDlg::InviteFriends()
{
    // Inviting works on any album shown, whether the member owns it or not.
    if (m_albumId > 0) {
        m_community.inviteFriends(m_albumId);
    }
}

void CPaneSlidesDlg::DeleteSelected()
{
    const int selected = m_view->SelectedIndex();
    if (selected < 0 || selected >= int(m_cells.size())) {
        return;
    }
    // The album is read before the question, so the delete acts on the album the member was asked
    // about.
    const int albumId = m_albumId;
    const int photoId = m_cells[selected]->PhotoId();
    const CPhoto photo = m_community.FindPhoto(photoId, albumId);
    // A record with ID 0 or below ends the action without a question.
    if (photo.photoId <= 0) {
        return;
    }
    const QString question = LoadString(ids::ConfirmDeletePhoto) + photo.title + u"?"_s;
    // The default answer is No, so Enter alone never deletes.
    if (!UserInteraction().AskYesNo(question, CUserInteraction::Icon::Exclamation,
                                    CUserInteraction::Answer::No)) {
        return;
    }
    // A failed delete leaves the pane as it was.
    if (!m_community.delPhoto(photoId, albumId, true)) {
        return;
    }
    // The question ran an event loop: the album shown may have changed meanwhile.
    if (albumId == m_albumId) {
        // The photo counts in the album list change whether or not the pane still shows that
        // album.
        Rebuild(m_view->SelectedIndex());
    }
    emit AlbumsChanged();
}

// Files can be added only to an album with an ID of at least 1 that the member owns.
bool CPaneSlidesDlg::AcceptsFiles() const
{
    return m_albumId >= 1 && IsOwnAlbum();
}

bool CPaneSlidesDlg::TakesFiles(const QMimeData* data) const
{
    // Our own drags keep to the thumbnails and the album list; files count only for an own album.
    return data != nullptr && !HasDragBlock(data) && data->hasUrls() && AcceptsFiles() &&
           !DroppedPictureFiles(data->urls()).isEmpty();
}

void CPaneSlidesDlg::dragEnterEvent(QDragEnterEvent* event)
{
    // Enter and move apply the same test, so the copy cursor shows exactly where a drop would be
    // taken.
    if (TakesFiles(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CPaneSlidesDlg::dragMoveEvent(QDragMoveEvent* event)
{
    if (TakesFiles(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CPaneSlidesDlg::dropEvent(QDropEvent* event)
{
    // The test runs again at the drop, since the album or the data may differ from when the drag
    // entered.
    if (!TakesFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    OnFilesDropped(DroppedPictureFiles(event->mimeData()->urls()));
}

void CPaneSlidesDlg::OnFilesDropped(const QStringList& files)
{
    // The flow opens dialogs: it runs once the file manager has been told the drop was taken.
    const int albumId = m_albumId;
    // The album is captured now and compared when the queued call runs; if the member has switched
    // albums or may no longer add files, the files are left out.
    QMetaObject::invokeMethod(
        this,
        [this, albumId, files] {
            if (albumId == m_albumId && AcceptsFiles()) {
                RunUserAction([&] { m_flow->AddPhotos(albumId, files); });
            }
        },
        Qt::QueuedConnection);
}
