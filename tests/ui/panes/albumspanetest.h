#pragma once

// The albums pane as the main frame shows it after a login against velmora-service, with the means
// to read its list and to drag over it as the drag loop does.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>

#include "app/settingsstore.h"
#include "app/stringtable.h"
#include "community/community.h"
#include "modalscript.h"
#include "support/fakeuserinteraction.h"
#include "support/velmoraservicetest.h"
#include "ui/controls/dragpayload.h"
#include "ui/controls/easylistctrl.h"
#include "ui/panes/panealbumsdlg.h"

using namespace Qt::StringLiterals;

using Answer = CUserInteraction::Answer;
using Kind = CFakeUserInteraction::Kind;
using Icon = CUserInteraction::Icon;

inline const QStringList kDemoAlbums{u"Été à Nice"_s, u"Garden Flowers"_s, u"New Album"_s,
                                     u"Müller family"_s};

enum Column { Title = 0, Photos, Views, Downloads, Topic };

class AlbumsPaneTest : public VelmoraServiceTest {
protected:
    void TearDown() override
    {
        pane.reset();
        VelmoraServiceTest::TearDown();
    }

    static void LogIn(CCommunity& session, const QString& user, const QString& password)
    {
        session.SetCredentials(user, password);
        bool loggedIn = false;
        ASSERT_TRUE(session.login(loggedIn));
        ASSERT_TRUE(loggedIn);
    }

    // The pane as the main frame makes it after the member logged in.
    void Open(const QString& user = u"demo"_s, const QString& password = u"demo"_s)
    {
        LogIn(community, user, password);
        pane = std::make_unique<CPaneAlbumsDlg>(community);
        pane->resize(800, 240);
        pane->show();
        announced = std::make_unique<QSignalSpy>(pane.get(), &CPaneAlbumsDlg::AlbumSelected);
        pane->BuildUserTree();
    }

    QStringList ColumnTexts(int column) const
    {
        QStringList texts;
        for (int row = 0; row < pane->List()->RowCount(); ++row) {
            texts.append(pane->List()->CellText(row, column));
        }
        return texts;
    }

    // The member's own album titles in the service's order, as a fresh session sees them.
    QStringList ServiceTitles(const QString& user = u"demo"_s, const QString& password = u"demo"_s)
    {
        CCommunity fresh;
        LogIn(fresh, user, password);
        QStringList titles;
        for (const CAlbum& album : fresh.GetAlbumList(fresh.UserName())) {
            titles.append(album.title);
        }
        return titles;
    }

    int RowOf(const QString& title) const { return int(ColumnTexts(Title).indexOf(title)); }

    // The last announcement carries the pane's own record, which names the album shown now.
    QString Announced() const
    {
        if (announced->isEmpty()) {
            return u"(nothing)"_s;
        }
        const auto* album = announced->last().at(0).value<const CAlbum*>();
        EXPECT_EQ(album, &pane->CurrentAlbum());
        return album->albumId < 1 ? u"(none)"_s : album->title;
    }

    QPoint RowCentre(int row) const
    {
        return pane->List()->visualItemRect(pane->List()->topLevelItem(row)).center();
    }

    // A drag of the payload over the list from the selected row to a row (-1: below the last row),
    // dropped there, as the drag loop delivers it.
    void DragAndDrop(const QString& payload, int targetRow)
    {
        QWidget* viewport = pane->List()->viewport();
        const std::unique_ptr<QMimeData> data(MakeDragData(payload));
        const int source = pane->List()->SelectedRow();
        const QPoint start = source >= 0 ? RowCentre(source) : QPoint(5, 5);
        const QPoint end = targetRow >= 0 ? RowCentre(targetRow) : QPoint(5, viewport->height() - 3);
        QDragEnterEvent enter(start, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(end, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(end), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
    }

    CAlbum OwnAlbum(const QString& title)
    {
        for (const CAlbum& album : community.GetAlbumList(community.UserName())) {
            if (album.title == title) {
                return album;
            }
        }
        ADD_FAILURE() << "no album " << title.toStdString();
        return {};
    }

    int FirstPhotoOf(const QString& title)
    {
        const CPhotoList* photos = community.GetPhotoList(OwnAlbum(title).albumId, true);
        return photos && !photos->isEmpty() ? photos->first().photoId : 0;
    }

    CFakeUserInteraction seam;
    CModalScript script;
    CCommunity community;
    std::unique_ptr<CPaneAlbumsDlg> pane;
    std::unique_ptr<QSignalSpy> announced;
};
