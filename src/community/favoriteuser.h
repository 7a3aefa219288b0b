#pragma once

#include <QList>
#include <QString>

// One favourite user of the member; his user name is the key of his album list.
struct CFavoriteUser {
    int userId = 0;
    QString userName;

    bool operator==(const CFavoriteUser&) const = default;
};

using CFavoriteUserList = QList<CFavoriteUser>;
