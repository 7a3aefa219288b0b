#pragma once

#include <QList>
#include <QString>

// The album topics. Names have the shape "Group: Topic"; rows named "SEPARATOR" only divide the groups
// in the client's list and can never be an album's topic.
struct Topic {
    int id;
    QString name;
};

const QList<Topic>& Topics();
// A topic an album may have: known and not a separator.
bool IsAlbumTopic(qint64 topicId);
// The name an album shows for its topic: the part after "Group: ".
QString TopicShortName(qint64 topicId);
