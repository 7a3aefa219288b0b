// The session's data model: the lists it keeps and the look-ups the windows use.
#include <algorithm>

#include "community.h"

// The entry is created before the fetch. So getAllAlbums, which calls back into this method, finds
// it instead of recursing, and a failed fetch leaves an empty list that later calls return without
// fetching.
CAlbumList& CCommunity::GetAlbumList(const QString& userName)
{
    auto found = m_albumLists.find(userName);
    if (found != m_albumLists.end()) {
        return *found->second;
    }
    CAlbumList& list = *m_albumLists.emplace(userName, std::make_unique<CAlbumList>()).first->second;
    getAllAlbums(userName, true);
    return list;
}

CPhotoList& CCommunity::PhotoListEntry(int albumId)
{
    // operator[] inserts a null pointer for a new album ID, which is then filled.
    auto& entry = m_photoLists[albumId];
    if (!entry) {
        entry = std::make_unique<CPhotoList>();
    }
    return *entry;
}

CPhotoList* CCommunity::GetPhotoList(int albumId, bool showErrors)
{
    if (albumId <= 0) {
        return nullptr;
    }
    const auto found = m_photoLists.find(albumId);
    if (found != m_photoLists.end()) {
        // A loaded list is returned even when it is empty.
        return found->second.get();
    }
    // A successful getAllPhotos has created the entry through PhotoListEntry, so at() finds it.
    return getAllPhotos(albumId, showErrors) ? m_photoLists.at(albumId).get() : nullptr;
}

CAlbum CCommunity::FindAlbum(const QString& userName, int albumId)
{
    // This may fetch the user's album list on first use.
    const CAlbumList& list = GetAlbumList(userName);
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const CAlbum& a) { return a.albumId == albumId; });
    return found == list.end() ? CAlbum() : *found;
}

CPhoto CCommunity::FindPhoto(int photoId, int albumId) const
{
    const auto list = m_photoLists.find(albumId);
    if (list == m_photoLists.end()) {
        return {};
    }
    const auto found = std::find_if(list->second->begin(), list->second->end(),
                                    [&](const CPhoto& p) { return p.photoId == photoId; });
    return found == list->second->end() ? CPhoto() : *found;
}

void CCommunity::SortOwnAlbumsById()
{
    CAlbumList& list = OwnAlbums();
    std::sort(list.begin(), list.end(),
              [](const CAlbum& a, const CAlbum& b) { return a.albumId < b.albumId; });
}
