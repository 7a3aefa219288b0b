#pragma once

#include <QString>

// What the login dialog and the main frame's start need of the service session: credentials, the
// login itself and the first-install notice.
class CLoginSession {
public:
    virtual ~CLoginSession() = default;
    // Called before every login attempt with the user name and password as typed.
    virtual void SetCredentials(const QString& user, const QString& password) = 0;
    // Runs the login. False only when the service could not be reached and the member chose Quit (the
    // program is then closing); loggedIn tells whether the service accepted the member.
    virtual bool Login(bool& loggedIn) = 0;
    // Tells the service that the program runs on this computer for the first time.
    virtual void NewInstall() = 0;
};
