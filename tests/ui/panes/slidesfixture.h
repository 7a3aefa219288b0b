#pragma once

#include <algorithm>
#include <memory>
#include <optional>

#include <gtest/gtest.h>
#include <QApplication>
#include <QList>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include "community/community.h"
#include "modalscript.h"
#include "support/fakeuserinteraction.h"
#include "support/velmoraservicetest.h"
#include "ui/controls/dragpayload.h"
#include "ui/controls/imagepreviewwnd.h"
#include "ui/controls/uiresources.h"
#include "ui/panes/panephotodlg.h"
#include "ui/panes/paneslidesdlg.h"
#include "ui/panes/slidestripview.h"
#include "ui/panes/slidewnd.h"

// The two lower panes against a velmora-service of their own, logged in as "demo" and wired as the
// main frame wires them: the slides tell the photo pane what to show (sent), the photo pane tells the
// slides when photos changed (sent).
class SlidesPaneTest : public VelmoraServiceTest {
protected:
    void SetUp() override
    {
        VelmoraServiceTest::SetUp();
        community.SetCredentials(QStringLiteral("demo"), QStringLiteral("demo"));
        bool loggedIn = false;
        ASSERT_TRUE(community.login(loggedIn));
        ASSERT_TRUE(loggedIn);
        slides = std::make_unique<CPaneSlidesDlg>(community);
        photo = std::make_unique<CPanePhotoDlg>(community);
        QObject::connect(slides.get(), &CPaneSlidesDlg::AlbumSelected, photo.get(),
                         &CPanePhotoDlg::OnAlbumSelected);
        QObject::connect(slides.get(), &CPaneSlidesDlg::AlbumSelected, slides.get(),
                         [this](const CAlbum& album, int photoId) {
                             told.append({album.albumId, photoId});
                         });
        QObject::connect(photo.get(), &CPanePhotoDlg::PhotosChanged, slides.get(),
                         &CPaneSlidesDlg::OnPhotosChanged);
        QObject::connect(slides.get(), &CPaneSlidesDlg::EditRequested, photo.get(),
                         &CPanePhotoDlg::OnEditPhoto);
        QObject::connect(slides.get(), &CPaneSlidesDlg::AlbumsChanged, slides.get(),
                         [this] { ++albumsChanged; });
        QObject::connect(slides.get(), &CPaneSlidesDlg::StatusText, slides.get(),
                         [this](const QString& text) { statusTexts.append(text); });
        // Wide enough for 3 cells a row whatever the style's frame and scroll bar take.
        slides->resize(440, 600);
        slides->show();
        photo->resize(400, 400);
        photo->show();
    }

    void TearDown() override
    {
        SetDragRunner({});
        slides.reset();
        photo.reset();
        // Cells of the last rebuild are deleted once their events are done.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VelmoraServiceTest::TearDown();
    }

    CAlbum Album(const QString& user, const QString& title)
    {
        const CAlbumList& albums = community.GetAlbumList(user);
        const auto found =
            std::find_if(albums.begin(), albums.end(), [&](const CAlbum& a) { return a.title == title; });
        EXPECT_NE(found, albums.end()) << title.toStdString();
        return found == albums.end() ? CAlbum() : *found;
    }

    // As the albums pane announces an album: the record stays with the sender.
    void Show(const CAlbum& album)
    {
        shown = album;
        slides->OnAlbumSelected(&shown);
    }

    bool AllThumbnailsLoaded() const
    {
        const QList<CSlideWnd*>& cells = slides->Cells();
        return std::all_of(cells.begin(), cells.end(),
                           [](const CSlideWnd* cell) { return cell->HasPicture(); });
    }

    int FetchesRunning() const
    {
        const QList<CSlideWnd*>& cells = slides->Cells();
        return int(
            std::count_if(cells.begin(), cells.end(), [](const CSlideWnd* c) { return c->IsFetching(); }));
    }

    QList<int> CellPhotoIds() const
    {
        QList<int> ids;
        for (const CSlideWnd* cell : slides->Cells()) {
            ids.append(cell->PhotoId());
        }
        return ids;
    }

    QList<int> SessionPhotoIds(int albumId)
    {
        QList<int> ids;
        if (const CPhotoList* photos = community.GetPhotoList(albumId, true)) {
            for (const CPhoto& p : *photos) {
                ids.append(p.photoId);
            }
        }
        return ids;
    }

    // The album's photo order as the service keeps it.
    QList<int> ServiceOrder(int albumId)
    {
        EXPECT_TRUE(community.getAllPhotos(albumId, true));
        return SessionPhotoIds(albumId);
    }

    // The picture the photo pane shows is the artwork with this number.
    bool PhotoPaneShowsBitmap(int bitmapId)
    {
        const QImage shown = photo->Picture()->GetHolder().ToDeviceBitmap();
        const QImage artwork = LoadBitmapResource(bitmapId);
        return !shown.isNull() &&
               shown.convertToFormat(QImage::Format_RGB32) == artwork.convertToFormat(QImage::Format_RGB32);
    }

    // A press on the cell, as the member's left button.
    void Press(CSlideWnd* cell, QPoint at = {60, 50}) { QTest::mousePress(cell, Qt::LeftButton, {}, at); }

    // Presses the cell and moves far enough to drag it; the drag runner decides what the drag does.
    void DragCell(CSlideWnd* cell)
    {
        const QPoint from(60, 50);
        Press(cell, from);
        QCoreApplication::processEvents();
        const QPoint to = from + QPoint(QApplication::startDragDistance() + 5, 0);
        QMouseEvent move(QEvent::MouseMove, to, cell->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(cell, &move);
        QTest::mouseRelease(cell, Qt::LeftButton, {}, to);
    }

    // Where a drag over the view at grid point `content` arrives, in viewport coordinates.
    QPoint ViewportPoint(QPoint content) const
    {
        CSlideStripView* view = slides->View();
        return content - QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    }

    // A drag of our private block entering, moving over `over` (unless empty) and dropping at `at`.
    void DropText(const QString& text, std::optional<QPoint> over, QPoint at)
    {
        QWidget* target = slides->View()->viewport();
        std::unique_ptr<QMimeData> data(MakeDragData(text));
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (over) {
            QDragMoveEvent move(*over, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
        }
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

    CFakeUserInteraction seam;
    CModalScript script;
    CCommunity community;
    std::unique_ptr<CPaneSlidesDlg> slides;
    std::unique_ptr<CPanePhotoDlg> photo;
    CAlbum shown;
    // What the photo pane was told: (album ID, photo ID).
    QList<std::pair<int, int>> told;
    int albumsChanged = 0;
    QStringList statusTexts;
};
