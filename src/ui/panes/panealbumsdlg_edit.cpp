// What the albums pane changes: creating, editing and deleting albums, and the drops on the album
// list that reorder albums or move a photo into another album.
#include "ui/panes/panealbumsdlg.h"

#include <algorithm>

#include "app/textformat.h"
#include "app/wiretext.h"
#include "app/stringtable.h"
#include "app/userinteraction.h"
#include "community/community.h"
#include "ui/controls/easylistctrl.h"
#include "ui/controls/useraction.h"
#include "ui/dialogs/albumdlg.h"

using namespace Qt::StringLiterals;

namespace {

using Icon = CUserInteraction::Icon;
using Answer = CUserInteraction::Answer;

// The topics the album dialog offers, fetched once.
bool TopicsLoaded(CCommunity& session)
{
    return !session.Topics().isEmpty() || session.getTopics(true);
}

} // namespace

void CPaneAlbumsDlg::CreateAlbum()
{
    if (!ShowsOwnAlbums()) {
        return;
    }
    CAlbum album;
    album.topicId = 0;
    album.isPrivate = 0;
    album.allowOrders = 1;
    if (!TopicsLoaded(m_session)) {
        return;
    }
    CAlbumDlg dialog(album, m_session.Topics(), this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const CAlbum& made = dialog.Album();
    if (!m_session.createAlbum(made.title, made.description, made.keywords, made.isPrivate != 0,
                               made.allowOrders != 0, made.topicId, true)) {
        return;
    }
    // The rows listed before the new album: as the last album it is selected by that row.
    const int rowsBefore = m_list->RowCount();
    if (m_session.getAllAlbums(m_session.UserName(), true) && ShowsOwnAlbums()) {
        RefreshAlbumList(rowsBefore);
    }
}

void CPaneAlbumsDlg::EditAlbum()
{
    if (!ShowsOwnAlbums()) {
        return;
    }
    const int albumId = AlbumIdAt(m_list->SelectedRow());
    if (albumId < 1) {
        return;
    }
    const CAlbum album = m_session.FindAlbum(m_session.UserName(), albumId);
    if (album.albumId < 1 || !TopicsLoaded(m_session)) {
        return;
    }
    CAlbumDlg dialog(album, m_session.Topics(), this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    if (m_session.updateAlbums(CAlbumList{dialog.Album()}, true) && ShowsOwnAlbums()) {
        // The dialog ran a loop of its own: the album is found again by its ID.
        RefreshAlbumList(RowOfAlbum(albumId));
    }
}

void CPaneAlbumsDlg::DeleteAlbum()
{
    if (!ShowsOwnAlbums()) {
        return;
    }
    const int albumId = AlbumIdAt(m_list->SelectedRow());
    if (albumId < 1) {
        return;
    }
    const CAlbum album = m_session.FindAlbum(m_session.UserName(), albumId);
    if (album.albumId < 1) {
        return;
    }
    if (!UserInteraction().AskYesNo(LoadString(ids::ConfirmDeleteAlbum) + album.title + u"?"_s,
                                    Icon::Exclamation, Answer::No)) {
        return;
    }
    if (album.photoCount != 0 &&
        !UserInteraction().AskYesNo(LoadString(ids::ConfirmDeleteAllPhotos), Icon::Exclamation, Answer::No)) {
        return;
    }
    if (!m_session.delAlbum(albumId, true) || !ShowsOwnAlbums()) {
        return;
    }
    // The row before the deleted album's; deleting the first falls back on the stored row.
    const int row = m_list->SelectedRow();
    RefreshAlbumList(row - 1);
}

void CPaneAlbumsDlg::OnDragEnter(QPoint)
{
    m_dragSourceRow = m_list->SelectedRow();
    m_dragInside = true;
}

void CPaneAlbumsDlg::OnDragOver(QPoint pos)
{
    // Below the last row nothing is selected, so that a drop there has no target.
    m_list->SelectRow(m_list->RowAt(pos));
}

void CPaneAlbumsDlg::OnDragLeave()
{
    if (!m_dragInside) {
        return;
    }
    m_dragInside = false;
    RestoreDragSourceRow();
}

void CPaneAlbumsDlg::RestoreDragSourceRow()
{
    m_list->SelectRow(m_dragSourceRow);
}

void CPaneAlbumsDlg::OnDrop(const QString& text, QPoint)
{
    m_dragInside = false;
    const bool finished = RunUserAction([&] { Drop(text); });
    if (!finished) {
        RestoreDragSourceRow();
    }
}

void CPaneAlbumsDlg::Drop(const QString& text)
{
    const QStringList pieces = SplitString(text, u"||"_s);
    if (pieces.isEmpty() || !ShowsOwnAlbums()) {
        RestoreDragSourceRow();
        return;
    }
    if (pieces[0] == u"MoveSlide"_s) {
        MovePhoto(ParseDecimal(pieces.value(1)));
    } else if (pieces[0] == u"EasyListItem"_s) {
        ReorderAlbums();
    } else {
        RestoreDragSourceRow();
    }
}

void CPaneAlbumsDlg::ReorderAlbums()
{
    const int s = m_dragSourceRow;
    const int t = m_list->SelectedRow();
    const int rows = m_list->RowCount();
    // The row inside the payload is not used: the drag starts at the selected row, which the drag's
    // enter remembered. Dropped on itself, or where there is no row, nothing moves.
    if (s < 0 || t < 0 || s >= rows || s == t) {
        RestoreDragSourceRow();
        return;
    }
    // The albums are taken by the IDs their rows show, never by place in the session's list, whose
    // order may differ from the rows (a backup sorts it by ID).
    QList<int> rowIds;
    for (int row = 0; row < rows; ++row) {
        rowIds.append(AlbumIdAt(row));
    }
    const QString user = m_session.UserName();
    const int low = std::min(s, t);
    const int high = std::max(s, t);
    CAlbumList records;
    for (int row = low; row <= high; ++row) {
        records.append(m_session.FindAlbum(user, rowIds[row]));
        if (records.last().albumId < 1) {
            RestoreDragSourceRow();
            return;
        }
    }
    const auto at = [&](int row) -> CAlbum& { return records[row - low]; };

    const QString question = FormatText(u"Move album \"%s\" from position %i to position %i?"_s,
                                        {at(s).title, QString::number(s + 1), QString::number(t + 1)});
    if (!UserInteraction().AskYesNo(question, Icon::Question, Answer::Yes)) {
        RestoreDragSourceRow();
        return;
    }
    // The question ran a loop of its own, in which the list may have been listed again.
    bool unchanged = ShowsOwnAlbums() && m_list->RowCount() == rows;
    for (int row = 0; unchanged && row < rows; ++row) {
        unchanged = AlbumIdAt(row) == rowIds[row];
    }
    if (!unchanged) {
        RefreshAlbumList(RowOfAlbum(rowIds[s]));
        return;
    }

    QList<int> oldPositions;
    for (const CAlbum& album : records) {
        oldPositions.append(album.position);
    }
    const auto oldPosition = [&](int row) { return oldPositions[row - low]; };
    CAlbumList changed;
    if (t < s) {
        for (int row = t; row < s; ++row) {
            at(row).position = oldPosition(row + 1);
            changed.append(at(row));
        }
    } else {
        for (int row = t; row > s; --row) {
            at(row).position = oldPosition(row - 1);
            changed.append(at(row));
        }
    }
    at(s).position = oldPosition(t);
    changed.append(at(s));
    m_session.updateAlbums(changed, true);
    RefreshAlbumList(t);
}

void CPaneAlbumsDlg::MovePhoto(int photoId)
{
    const int s = m_dragSourceRow;
    const int t = m_list->SelectedRow();
    const int sourceId = AlbumIdAt(s);
    const int targetId = AlbumIdAt(t);
    // No album to take it from or to put it in (a drop below the last row selects none), no photo
    // (a stale or foreign payload), or its own album: nothing to do.
    if (sourceId < 1 || targetId < 1 || sourceId == targetId || photoId < 1) {
        RestoreDragSourceRow();
        return;
    }
    const QString user = m_session.UserName();
    CAlbum source = m_session.FindAlbum(user, sourceId);
    CAlbum target = m_session.FindAlbum(user, targetId);
    CPhoto photo = m_session.FindPhoto(photoId, sourceId);
    if (source.albumId < 1 || target.albumId < 1 || photo.photoId < 1) {
        RestoreDragSourceRow();
        return;
    }
    if (target.photosAvailable <= 0) {
        UserInteraction().ShowMessage(LoadString(ids::AlbumFull), Icon::Exclamation);
        RestoreDragSourceRow();
        return;
    }
    const QString question =
        FormatText(u"Do you want to move the photo \"%s\"\nfrom the album \"%s\" to \"%s\"?"_s,
                   {photo.title, source.title, target.title});
    if (!UserInteraction().AskYesNo(question, Icon::Question, Answer::Yes)) {
        RestoreDragSourceRow();
        return;
    }
    // The question ran a loop of its own: take the records again, as they are now.
    source = m_session.FindAlbum(user, sourceId);
    target = m_session.FindAlbum(user, targetId);
    photo = m_session.FindPhoto(photoId, sourceId);
    if (source.albumId >= 1 && target.albumId >= 1 && photo.photoId >= 1 && ShowsOwnAlbums()) {
        CPhoto moved = photo;
        moved.albumId = targetId;
        // The counts change only when the photo really moved.
        if (m_session.updatePhotos(sourceId, CPhotoList{moved}, true)) {
            source.photoCount -= 1;
            source.photosAvailable += 1;
            target.photoCount += 1;
            target.photosAvailable -= 1;
            m_session.updateAlbums(CAlbumList{source, target}, true);
        }
    }
    RefreshAlbumList(RowOfAlbum(sourceId));
}
