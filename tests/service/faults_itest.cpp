/*
 * Tests the service's fault injection. Each FaultPlan, armed through Arm, gives a kind of fault,
 * the requests it matches by command name or by a class such as command, picture, upload or all,
 * and how many matching requests it hits, -1 meaning until ClearFaults. Raw requests show what
 * actually comes over the wire: dropped or reset connections, garbage, CR LF line ends, refusals,
 * stalls, and slow or cut-off pictures. Every test also checks that requests are answered normally
 * once a fault is used up or does not match.
 */
#include "serviceclient.h"

class FaultTest : public ServiceTest {
protected:
    // ASSERT in a helper returns only from the helper, so a failed InjectFault marks the test
    // failed but does not stop it.
    void Arm(const FaultPlan& fault)
    {
        ASSERT_TRUE(service.InjectFault(fault)) << service.Error().toStdString();
    }
    // The first thumbnail of kDemo's Été à Nice album serves as the picture request to fault.
    QString ThumbUrl() { return Photos(kDemo, AlbumId(kDemo, u"Été à Nice"_s)).Field(u"URL_THUMB"_s, 0); }
};

TEST_F(FaultTest, DropAndResetLoseTheAnswerOfTheNextRequestsOnly)
{
    // Drop hits the next two login requests and Reset the next getTopics; a dropped request closes
    // with no bytes, a reset one reports the reset, and both commands work again afterwards.
    Arm({FaultPlan::Kind::Drop, u"login"_s, 2});
    Arm({FaultPlan::Kind::Reset, u"getTopics"_s, 1});
    for (int i = 0; i < 2; ++i) {
        const RawHttpReply dropped = service.Get(Target(kDemo, "login"));
        EXPECT_TRUE(dropped.closed);
        EXPECT_FALSE(dropped.reset);
        EXPECT_TRUE(dropped.bytes.isEmpty()) << dropped.bytes.toStdString();
    }
    const RawHttpReply reset = service.Get(Target(kDemo, "getTopics"));
    EXPECT_TRUE(reset.reset);
    EXPECT_TRUE(reset.bytes.isEmpty());
    EXPECT_TRUE(Get(kDemo, "login").success);
    EXPECT_TRUE(Get(kDemo, "getTopics").success);
}

TEST_F(FaultTest, GarbageCrLfAndRefusalChangeTheAnswer)
{
    // The class "command" matches any command, so login receives a body that does not parse as an
    // answer.
    Arm({FaultPlan::Kind::Garbage, u"command"_s, 1});
    const RawHttpReply garbage = service.Get(Target(kDemo, "login"));
    EXPECT_TRUE(garbage.closed);
    EXPECT_FALSE(garbage.body.isEmpty());
    EXPECT_FALSE(ParseAnswer(garbage).success);

    Arm({FaultPlan::Kind::CrLf, u"getFavoriteUsers"_s, 1});
    const RawHttpReply crlf = service.Get(Target(kDemo, "getFavoriteUsers"));
    // Only the line ends change: the first and the last record are otherwise intact.
    EXPECT_TRUE(crlf.body.startsWith("1\r\nID_0||"));
    EXPECT_TRUE(crlf.body.endsWith("USERNAME_2||pro\r\n"));
    EXPECT_FALSE(ParseAnswer(crlf).success) << "the client's first line is then \"1\\r\"";

    // Refusing "all" fills Error, URL and URLMessage with the plan's texts, and it does so for one
    // request only.
    FaultPlan refuse{FaultPlan::Kind::Refuse, u"all"_s, 1};
    refuse.text = u"Wartung bis 12 Uhr – bitte später"_s;
    refuse.url = u"http://example.org/status"_s;
    refuse.urlMessage = u"Status"_s;
    Arm(refuse);
    const ServiceAnswer refused = Get(kDemo, "login");
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused["Error"], refuse.text);
    EXPECT_EQ(refused["URL"], refuse.url);
    EXPECT_EQ(refused["URLMessage"], refuse.urlMessage);
    EXPECT_TRUE(Get(kDemo, "login").success);
}

TEST_F(FaultTest, AStallEndsWhenTheClientGivesUp)
{
    Arm({FaultPlan::Kind::Stall, u"login"_s, 1});
    // The second argument bounds the client's wait; the stall outlasts it, so no bytes arrive.
    const RawHttpReply stalled = service.Get(Target(kDemo, "login"), 500);
    EXPECT_TRUE(stalled.timedOut);
    EXPECT_TRUE(stalled.bytes.isEmpty());
    // The stalled request holds nothing up; a short stall answers normally afterwards.
    EXPECT_TRUE(Get(kDemo, "getTopics").success);
    // With milliseconds set to 200 the stall is short enough, and login answers normally.
    FaultPlan brief{FaultPlan::Kind::Stall, u"login"_s, 1};
    brief.milliseconds = 200;
    Arm(brief);
    EXPECT_TRUE(Get(kDemo, "login").success);
}

TEST_F(FaultTest, PicturesComeSlowlyOrCutShort)
{
    const QString url = ThumbUrl();
    const QByteArray whole = Fetch(url).body;
    ASSERT_FALSE(whole.isEmpty());

    // Slow, with bytes 100 and milliseconds 5, must still deliver the whole picture with its full
    // Content-Length.
    FaultPlan slow{FaultPlan::Kind::Slow, u"picture"_s, 1};
    slow.bytes = 100;
    slow.milliseconds = 5;
    Arm(slow);
    const RawHttpReply slowReply = Fetch(url);
    EXPECT_EQ(slowReply.body, whole);
    EXPECT_EQ(slowReply.Header("Content-Length").toLongLong(), whole.size());

    // Truncate keeps the full Content-Length but sends only the first half and closes: a 3001-byte
    // picture arrives as 1500 bytes.
    Arm({FaultPlan::Kind::Truncate, u"picture"_s, 1});
    const RawHttpReply cut = Fetch(url);
    EXPECT_TRUE(cut.closed);
    EXPECT_EQ(cut.Header("Content-Length").toLongLong(), whole.size());
    EXPECT_EQ(cut.body, whole.first(whole.size() / 2));

    // A refused picture answers 503 once, and the next fetch gets the picture again.
    Arm({FaultPlan::Kind::Refuse, u"picture"_s, 1});
    EXPECT_EQ(Fetch(url).status, 503);
    EXPECT_EQ(Fetch(url).body, whole);
}

TEST_F(FaultTest, FaultsMatchTheirKindAndLastUntilClearedWhenAskedTo)
{
    // A count of -1 keeps the Drop active over all three fetches until ClearFaults, while login, a
    // command, is not matched.
    Arm({FaultPlan::Kind::Drop, u"picture"_s, -1});
    const QString url = ThumbUrl();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Fetch(url).bytes.isEmpty());
    }
    EXPECT_TRUE(Get(kDemo, "login").success) << "commands are another kind";
    ASSERT_TRUE(service.ClearFaults());
    EXPECT_EQ(Fetch(url).status, 200);

    // An upload fault leaves login alone and drops the multipart post to the upload path.
    Arm({FaultPlan::Kind::Drop, u"upload"_s, 1});
    EXPECT_TRUE(Get(kDemo, "login").success);
    EXPECT_TRUE(service
                    .Send(MultipartRequest("/client/clientUpload.cgi", service.HostPort(),
                                           kDemo.Identification("addPhoto")))
                    .bytes.isEmpty());
}

TEST_F(FaultTest, AProcessedCommandIsStoredThoughItsAnswerIsLost)
{
    FaultPlan lost{FaultPlan::Kind::Drop, u"createAlbum"_s, 1};
    // process set to true carries out the command and then drops its answer, so the album exists
    // although the reply is empty.
    lost.process = true;
    Arm(lost);
    const RawHttpReply reply =
        service.Send(MultipartRequest("/client/kv1.fcgi", service.HostPort(),
                                      kDemo.Identification("createAlbum") + Fields{{"title", "Lost answer"},
                                                                                   {"description", ""},
                                                                                   {"searchwords", ""},
                                                                                   {"private", "0"},
                                                                                   {"allowOrders", "0"},
                                                                                   {"topicID", "5"}}));
    EXPECT_TRUE(reply.bytes.isEmpty());
    EXPECT_GT(AlbumId(kDemo, u"Lost answer"_s), 0);

    // Without it, the dropped command is not carried out.
    Arm({FaultPlan::Kind::Drop, u"createAlbum"_s, 1});
    EXPECT_TRUE(service
                    .Send(MultipartRequest("/client/kv1.fcgi", service.HostPort(),
                                           kDemo.Identification("createAlbum") + Fields{{"title", "Never"},
                                                                                        {"description", ""},
                                                                                        {"searchwords", ""},
                                                                                        {"private", "0"},
                                                                                        {"allowOrders", "0"},
                                                                                        {"topicID", "5"}}))
                    .bytes.isEmpty());
    // Without process the dropped command leaves no album behind.
    EXPECT_EQ(AlbumId(kDemo, u"Never"_s), -1);
}

TEST_F(FaultTest, TheAdminUrlRefusesFaultsItDoesNotKnow)
{
    // Each query fails with 400: an unknown kind, a count of 0, a non-numeric ms, and no fault at
    // all.
    for (const QByteArray query : {"fault=melt", "fault=drop&count=0", "fault=stall&ms=soon", ""}) {
        const RawHttpReply reply = service.Get("/admin/fault?" + query);
        EXPECT_EQ(reply.status, 400) << query.toStdString();
    }
}

TEST_F(FaultTest, MalformedRequestsGetAnErrorAndTheServiceGoesOn)
{
    // Malformed start lines, a 20000-byte query, a body that is not the multipart form it claims
    // to be, a form with neither a content type nor its fields, an upload that breaks off after
    // its boundary, and a user name holding a NUL and a 0xFF byte.
    const QByteArray requests[] = {
        "HELLO\r\n\r\n",
        "GET\r\n\r\n",
        "GET /client/kv1.fcgi?" + QByteArray(20000, 'u') + " HTTP/1.0\r\n\r\n",
        "POST /client/kv1.fcgi HTTP/1.0\r\nContent-Type: multipart/form-data; boundary=x\r\nContent-Length: "
        "12\r\n\r\n"
        "not a form!!",
        "POST /client/kv1.fcgi HTTP/1.0\r\nContent-Length: 5\r\n\r\nv=1&u",
        "POST /client/clientUpload.cgi HTTP/1.0\r\nContent-Type: multipart/form-data; boundary=" +
            kBoundary.toByteArray() + "\r\nContent-Length: 27\r\n\r\n--" + kBoundary.toByteArray() +
            "\r\nbroken",
        "GET /client/kv1.fcgi?v=1&u=" + QByteArray("\0\xff", 2) + "&p=x HTTP/1.0\r\n\r\n",
    };
    for (const QByteArray& request : requests) {
        const RawHttpReply reply = service.Send(request);
        EXPECT_TRUE(reply.closed) << request.left(60).toStdString();
        // An error status or a 200 whose answer reports failure are both accepted, but each
        // connection must close, and login must still work after the whole set.
        if (reply.status == 200) {
            EXPECT_FALSE(ParseAnswer(reply).success) << request.left(60).toStdString();
        } else {
            EXPECT_GE(reply.status, 400) << request.left(60).toStdString();
        }
    }
    EXPECT_TRUE(Get(kDemo, "login").success);
}
