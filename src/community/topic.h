#pragma once

#include <QList>
#include <QString>

// One album topic (category), as the album dialog lists them.
struct CTopic {
    int topicId = 0;
    QString name;

    bool operator==(const CTopic&) const = default;
};

using CTopicList = QList<CTopic>;
