/*
 * Holds the fixed list of album topics and answers, by a linear search, whether an id may be an
 * album's topic and what short name it shows.
 */
#include "topics.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSeparator = u"SEPARATOR"_s;

} // namespace

const QList<Topic>& Topics()
{
    // Built once on the first call and shared by every later call.
    static const QList<Topic> topics = {
        {1, u"People: Family"_s},        {2, u"People: Friends"_s},
        {3, u"People: Portraits"_s},     {4, kSeparator},
        {5, u"Places: Travel"_s},        {6, u"Places: Cities"_s},
        {7, u"Places: Landscapes"_s},    {8, kSeparator},
        {9, u"Nature: Animals"_s},       {10, u"Nature: Flowers"_s},
        {11, u"Nature: Sea & Sky"_s},    {12, kSeparator},
        {13, u"Events: Weddings"_s},     {14, u"Events: Parties"_s},
        {15, u"Events: Holidays"_s},     {16, kSeparator},
        {17, u"Hobbies: Art"_s},         {18, u"Hobbies: Sports"_s},
        {19, u"Hobbies: Cars"_s},        {20, kSeparator},
        {21, u"Other: Miscellaneous"_s},
    };
    return topics;
}

bool IsAlbumTopic(qint64 topicId)
{
    for (const Topic& topic : Topics()) {
        if (topic.id == topicId) {
            // The first row with the id decides, and a separator row gives false.
            return topic.name != kSeparator;
        }
    }
    return false;
}

QString TopicShortName(qint64 topicId)
{
    for (const Topic& topic : Topics()) {
        if (topic.id == topicId && topic.name != kSeparator) {
            const qsizetype colon = topic.name.lastIndexOf(u':');
            // "Nature: Sea & Sky" gives "Sea & Sky"; a name without a colon is returned whole.
            return colon < 0 ? topic.name : topic.name.sliced(colon + 1).trimmed();
        }
    }
    return QString();
}
