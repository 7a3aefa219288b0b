// The session's progress reports in the main frame's status bar, from real exchanges with a
// velmora-service.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QProgressBar>

#include "community/community.h"
#include "net/httpconnection.h"
#include "support/fakeuserinteraction.h"
#include "support/velmoraservicetest.h"
#include "ui/frame/communitysession.h"
#include "ui/frame/mainframe.h"

using namespace Qt::StringLiterals;

namespace {

// Passes each report on to the frame, then notes what the frame shows.
class CFrameWatcher : public CHttpNotifyReceiver {
public:
    // One snapshot per report: the frame's status text, bar value and busy state just after it
    // handled the report, with the connection's done flag and content length at that moment.
    struct Seen {
        QString status;
        int bar;
        bool busy;
        bool done;
        qint64 length;
    };
    explicit CFrameWatcher(CMainFrame& frame) : m_frame(frame) {}
    void OnHttpProgress(CHttpConnection* connection) override
    {
        // The frame handles the report first, so the snapshot shows its state after that report,
        // not before.
        m_frame.OnHttpProgress(connection);
        seen.push_back({m_frame.StatusText(), m_frame.ProgressBar()->value(), m_frame.IsBusy(),
                        connection->Done(), connection->ContentLength()});
    }
    std::vector<Seen> seen;

private:
    // Held by reference, so the watcher must not outlive the frame; in the test both are locals
    // and the watcher is made after the frame.
    CMainFrame& m_frame;
};

class FrameProgressTest : public VelmoraServiceTest {
protected:
    CFakeUserInteraction seam;
};

} // namespace

TEST_F(FrameProgressTest, ExchangesShowInTheStatusBarAndEndWithAnEmptyBar)
{
    auto owned = std::make_unique<CCommunitySession>(nullptr);
    CCommunity& community = owned->Community();
    // The frame takes ownership of the session, and community stays a valid reference as long as
    // the frame lives.
    CMainFrame frame(std::move(owned));
    CFrameWatcher watcher(frame);
    // Reports go to the watcher, which forwards each to the frame.
    community.SetNotifyWindow(&watcher);

    community.SetCredentials(u"demo"_s, u"demo"_s);
    bool loggedIn = false;
    ASSERT_TRUE(community.login(loggedIn) && loggedIn);
    const CAlbum album = community.GetAlbumList(u"demo"_s).first();
    const CPhotoList* photos = community.GetPhotoList(album.albumId, true);
    ASSERT_TRUE(photos && !photos->isEmpty());

    // Drops the login and list reports so only the delete's exchange is checked.
    watcher.seen.clear();
    ASSERT_TRUE(community.delPhoto(photos->first().photoId, album.albumId, true));
    ASSERT_FALSE(watcher.seen.empty());
    EXPECT_TRUE(watcher.seen.front().status.startsWith(u"Deleting Photo"_s))
        << watcher.seen.front().status.toStdString();
    for (const CFrameWatcher::Seen& report : watcher.seen) {
        SCOPED_TRACE(report.status.toStdString());
        EXPECT_EQ(report.busy, !report.done) << "the animation runs exactly while the exchange does";
        // A finished exchange, or one with no positive length, must leave the bar at 0.
        if (report.done || report.length <= 0) {
            EXPECT_EQ(report.bar, 0);
        }
    }
    EXPECT_TRUE(watcher.seen.back().done);
    // At least one report comes while running with a negative, unknown length, and the frame is
    // busy then.
    EXPECT_TRUE(std::any_of(watcher.seen.begin(), watcher.seen.end(), [](const CFrameWatcher::Seen& s) {
        return !s.done && s.length < 0 && s.busy;
    })) << "while the length is unknown the bar stays at 0 and the animation runs";
    EXPECT_EQ(frame.ProgressBar()->value(), 0);
    EXPECT_FALSE(frame.IsBusy());
}
