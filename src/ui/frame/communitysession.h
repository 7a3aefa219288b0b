#pragma once

#include "community/community.h"
#include "ui/frame/framesession.h"

class CUpdateOffer;

// The main frame's service session: the one CCommunity of the program, seen by the login and the
// start sequence through CLoginSession. The panes reach the session itself through Community().
class CCommunitySession : public CFrameSession {
public:
    // The offer of a newer version that a login answer may carry goes to updateOffer (none: ignored).
    explicit CCommunitySession(CUpdateOffer* updateOffer);
    ~CCommunitySession() override;

    void SetCredentials(const QString& user, const QString& password) override;
    bool Login(bool& loggedIn) override;
    void NewInstall() override;

    CCommunity& Community() override { return m_community; }

private:
    CCommunity m_community;
};
