#pragma once

#include "ui/dialogs/loginsession.h"

class CCommunity;

// The service session the main frame owns: the login and the start sequence see it as a
// CLoginSession, the panes work with the CCommunity behind it.
class CFrameSession : public CLoginSession {
public:
    virtual CCommunity& Community() = 0;
};
