#pragma once

#include "app/selfupdate.h"

// The self-update's way to the network: the package comes in one blocking GET (the wait cursor only,
// no retry dialog, nothing cached), and the download cache folder is emptied through a second cache
// object, since the process-wide one may belong to the program being replaced.
class CNetUpdateTransport : public CUpdateTransport {
public:
    bool Download(const QString& url, const QString& label, QByteArray& body) override;
    void EmptyDownloadCache() override;
};
