/*
 * Passes each CLoginSession call straight on to the owned CCommunity, which receives the update
 * offer when the session is built.
 */
#include "ui/frame/communitysession.h"

CCommunitySession::CCommunitySession(CUpdateOffer* updateOffer)
{
    m_community.SetUpdateOffer(updateOffer);
}

CCommunitySession::~CCommunitySession() = default;

void CCommunitySession::SetCredentials(const QString& user, const QString& password)
{
    m_community.SetCredentials(user, password);
}

bool CCommunitySession::Login(bool& loggedIn)
{
    return m_community.login(loggedIn);
}

void CCommunitySession::NewInstall()
{
    m_community.newInstall();
}
