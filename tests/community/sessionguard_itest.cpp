// The session's two stops: an operation started while another one waits is refused, and after Quit
// every operation fails at once without asking the member anything.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "community/community.h"
#include "net/httpconnection.h"
#include "support/fakeuserinteraction.h"
#include "support/sessionrefusals.h"
#include "support/velmoraservicetest.h"

using namespace Qt::StringLiterals;

namespace {

using Answer = CUserInteraction::Answer;
using Choice = CUserInteraction::ConnectionChoice;
using Kind = CFakeUserInteraction::Kind;

// Runs an action at the first progress report: the place where a timer or a queued notification
// would run while the exchange waits.
class CNestingReceiver : public CHttpNotifyReceiver {
public:
    // Runs the stored action at most once, on the first progress report that finds one set.
    void OnHttpProgress(CHttpConnection*) override
    {
        if (action) {
            // The action is taken out and cleared before it runs, so a progress report raised from
            // inside the nested call finds nothing left to run.
            auto once = std::move(action);
            action = nullptr;
            once();
        }
    }
    std::function<void()> action;
};

class SessionGuard : public VelmoraServiceTest {
protected:
    // A failed assertion here ends only this helper, so callers carry on after a failed login
    // unless they check for a fatal failure.
    void LogIn()
    {
        community.SetCredentials(u"demo"_s, u"demo"_s);
        bool loggedIn = false;
        ASSERT_TRUE(community.login(loggedIn));
        ASSERT_TRUE(loggedIn);
    }
    // True when any album in the list returned for "demo" has exactly this title.
    bool HasOwnAlbum(const QString& title)
    {
        const CAlbumList& albums = community.GetAlbumList(u"demo"_s);
        return std::any_of(albums.begin(), albums.end(), [&](const CAlbum& a) { return a.title == title; });
    }

    CFakeUserInteraction seam;
    CCommunity community;
};

// The operation name labels the trace and must also be the start of the refusal message that the
// nested call produces.
struct NestedCase {
    const char* operation;
    std::function<bool(CCommunity&, int albumId, int photoId)> call;
};

} // namespace

TEST_F(SessionGuard, OperationStartedWhileAnotherWaitsIsRefusedAndSendsNothing)
{
    LogIn();
    // The album must not exist before the cases run, so its absence afterwards shows that the
    // refused createAlbum never reached the service.
    ASSERT_FALSE(HasOwnAlbum(u"Nested"_s));
    const CAlbum album = community.GetAlbumList(u"demo"_s).first();
    const CPhotoList* photos = community.GetPhotoList(album.albumId, true);
    ASSERT_TRUE(photos && !photos->isEmpty());
    const CPhoto photo = photos->first();

    // The delete cases aim at a real album and photo, so any of them that slipped through would
    // change what the checks at the end read back.
    const NestedCase cases[] = {
        {"getAllAlbums", [](CCommunity& c, int, int) { return c.getAllAlbums(u"demo"_s, true); }},
        {"getAllPhotos", [](CCommunity& c, int a, int) { return c.getAllPhotos(a, true); }},
        {"getFavoriteUsers", [](CCommunity& c, int, int) { return c.getFavoriteUsers(true); }},
        {"createAlbum",
         [](CCommunity& c, int, int) { return c.createAlbum(u"Nested"_s, {}, {}, false, false, 1, true); }},
        {"delPhoto", [](CCommunity& c, int a, int p) { return c.delPhoto(p, a, true); }},
        {"delAlbum", [](CCommunity& c, int a, int) { return c.delAlbum(a, true); }},
    };
    for (const NestedCase& nested : cases) {
        SCOPED_TRACE(nested.operation);
        CNestingReceiver receiver;
        // The running getAllPhotos reports its progress to this receiver, which is where the
        // nested call is started.
        community.SetNotifyWindow(&receiver);
        bool nestedResult = true;
        bool waitingInside = false;
        // Collects only the refusals raised while it is in scope, so each case counts its own.
        CExpectedRefusals refusals;
        receiver.action = [&] {
            waitingInside = community.IsWaiting();
            nestedResult = nested.call(community, album.albumId, photo.photoId);
        };
        EXPECT_TRUE(community.getAllPhotos(album.albumId, true)) << "the running operation goes on";
        // Detached before the receiver leaves scope at the end of the loop body.
        community.SetNotifyWindow(nullptr);
        EXPECT_TRUE(waitingInside);
        EXPECT_FALSE(nestedResult);
        // Exactly one refusal per case: the nested call is refused once, and the outer operation
        // raises none.
        ASSERT_EQ(refusals.messages.size(), 1);
        EXPECT_TRUE(refusals.messages[0].startsWith(QString::fromLatin1(nested.operation)));
    }
    // Refusals are collected by the refusals object, not shown through the fake interaction, so no
    // dialog appears in any case.
    EXPECT_TRUE(seam.shown.empty());
    EXPECT_FALSE(community.IsWaiting());
    // Nothing of the refused edits reached the service.
    ASSERT_TRUE(community.getAllAlbums(u"demo"_s, true));
    EXPECT_FALSE(HasOwnAlbum(u"Nested"_s));
    EXPECT_TRUE(HasOwnAlbum(album.title));
    ASSERT_TRUE(community.getAllPhotos(album.albumId, true));
    EXPECT_EQ(community.GetPhotoList(album.albumId, true)->size(), photos->size());
}

TEST_F(SessionGuard, OperationStartedFromTheConnectionErrorDialogIsRefused)
{
    LogIn();
    // Port 1 on loopback refuses connections, so the next command reaches the Connection Error
    // choice.
    SetServiceOverrides(u"127.0.0.1:1"_s, u"http://127.0.0.1:1"_s);
    bool nestedResult = true;
    // The answers are used in order: Proxy Settings first, and the nested call runs from that
    // dialog. The proxy dialog is then answered false, and Quit is given at the second Connection
    // Error.
    seam.AnswerConnectionError(Choice::ProxySettings);
    seam.onProxySettings = [&] { nestedResult = community.getFavoriteUsers(true); };
    seam.AnswerProxySettings(false);
    seam.AnswerConnectionError(Choice::Quit);
    CExpectedRefusals refusals;
    EXPECT_FALSE(community.getTopics(true));
    EXPECT_FALSE(nestedResult);
    EXPECT_EQ(refusals.messages.size(), 1);
    EXPECT_TRUE(seam.AllAnswersUsed());
}

TEST_F(SessionGuard, AfterQuitEveryOperationFailsWithoutAskingAgain)
{
    struct QuitCase {
        const char* name;
        bool unreachable;
    };
    // Quit is reached in two ways: through a connection that cannot be made, and through a refusal
    // from the service.
    for (const QuitCase& quitCase :
         {QuitCase{"service unreachable", true}, QuitCase{"service refuses", false}}) {
        SCOPED_TRACE(quitCase.name);
        CFakeUserInteraction caseSeam;
        CCommunity session;
        session.SetCredentials(u"demo"_s, u"demo"_s);
        bool loggedIn = false;
        if (quitCase.unreachable) {
            SetServiceOverrides(u"127.0.0.1:1"_s, u"http://127.0.0.1:1"_s);
            caseSeam.AnswerConnectionError(Choice::Quit);
            EXPECT_FALSE(session.getFavoriteUsers(true));
        } else {
            ASSERT_TRUE(session.login(loggedIn));
            // An album that is not his: the service's refusal, then the Connection Error choice.
            caseSeam.AnswerMessage(Answer::Ok);
            caseSeam.AnswerConnectionError(Choice::Quit);
            EXPECT_FALSE(session.delAlbum(987654, true));
        }
        EXPECT_TRUE(session.HasQuit());
        EXPECT_EQ(caseSeam.closeRequests, 1);
        // Every count of shown items after this point must equal this snapshot.
        const size_t shownAtQuit = caseSeam.shown.size();

        // What the albums pane and the slides pane would still ask for while the window closes.
        EXPECT_FALSE(session.getFavoriteUsers(true));
        EXPECT_FALSE(session.getAllAlbums(u"demo"_s, true));
        EXPECT_FALSE(session.getAllPhotos(1, true));
        EXPECT_EQ(session.GetPhotoList(2, true), nullptr);
        EXPECT_FALSE(session.createAlbum(u"After"_s, {}, {}, false, false, 1, true));
        // newInstall is checked only for showing nothing and asking for no second close.
        session.newInstall();
        EXPECT_EQ(caseSeam.shown.size(), shownAtQuit);
        EXPECT_EQ(caseSeam.closeRequests, 1);
        EXPECT_TRUE(caseSeam.AllAnswersUsed());
        // Restores the real service address, which the unreachable case replaced, before the next
        // iteration.
        SetServiceOverrides(service.HostPort(), service.BaseUrl());
    }
}
