/*
 * Maps the program's numbered text ids to fixed English texts in one static hash built on first
 * use. It also derives the client build number from the version entry. LoadString is a plain
 * lookup, and ClientBuild computes its answer once and keeps it for the run.
 */
#include "stringtable.h"

#include <QHash>

#include "app/version.h"

using namespace Qt::StringLiterals;

namespace {

const QHash<int, QString>& Table()
{
    // Ids are sparse and follow the constants in ids. Some entries, such as 9 or 21, have no
    // constant there but are still found by number. Texts such as 116, 118, 119 and 120 carry
    // printf-style %s, %i and %d markers, which QString::arg does not fill, so callers need a
    // formatter that understands them.
    static const QHash<int, QString> table = {
        {3, u"8/28/2002"_s},
        {4, QStringLiteral(ALBREVO_VERSION)},
        {5, u"You must choose a topic for this album."_s},
        {6, u"You must give your album a title."_s},
        {7, u"Are you sure you want to make this album private?\n\nPrivate albums are NOT listed in the "
            u"Velmora Community and\npeople will not be able to view it unless you invite them."_s},
        {8, u"Warning: Deleting this album will also delete the photos in this album from our servers."
            u"\n\nThis cannot be undone.\n\nAre you sure you want to delete the album "_s},
        {9, u"Add one or more photos to this album!"_s},
        {10, u"Delete the selected photo from the community."_s},
        {11, u"Invite your friends to visit this album on the web!"_s},
        {12, u"Change the title, caption, etc."_s},
        {13, u"Send this photo as a postcard!"_s},
        {14, u"Create a new community album!"_s},
        {15, u"Delete selected album and all its photos from the community."_s},
        {16, u"Edit the title, description, topic, etc."_s},
        {17, u"Click and drag a photo to change its position or move it to a different album."_s},
        {18, u"Click and drag an album to change its position."_s},
        {21, u"Order prints of these photos!"_s},
        {22, u"Edit or view your photos and guestbook on the Web."_s},
        {23, u"Add or remove Favorite Users"_s},
        {24, u"Back up your online photos to your hard drive"_s},
        {28, u"Unlimited Only"_s},
        {101, u"&About Albrevo Assistant by Velmora..."_s},
        {103, u"An error occurred while parsing album data.  Please try again."_s},
        {105,
         u"Warning: this cannot be undone.\n\nAre you sure you want to permanently delete the photo: "_s},
        {108, u"Move photo"_s},
        {110, u"The new album is full and you cannot move more photos into it."_s},
        {112, u"Favorite Users"_s},
        {113, u"My Albums"_s},
        {114, u"You do not have any favorite users.  You can add favorite users as you browse the Velmora "
              u"Community or by clicking the link below.  Changes to your favorite users will not be "
              u"visible until the next time you start this program."_s},
        {115, u"View/Edit your favorite users"_s},
        {116, u"Back up your online photos to your computer's hard drive.\n%s  %s"_s},
        {117, u"Finished"_s},
        {118, u"Processing album %i of %i."_s},
        {119, u"Copying photo %d of %d (%s)..."_s},
        {120, u"%s could not be retrieved from the server. You can run this backup again in a few "
              u"minutes to try again.\nWould you like to continue?"_s},
        {129, u"You must specify a proxy server and port."_s},
        {130,
         u"Your computer is configured with a low color resolution (less than 24 bits).\nYour must have "
         u"at least 24 bit color resolution to use this feature (your photos will also look better!).\n\n"
         u"You can change the color resolution in the display settings area of the control panel.  "_s},
        {32772,
         u"You are about to PERMANENTLY delete ALL photos in the album.\n\nDo you wish to continue?"_s},
        {32774, u"All cached files have been deleted."_s},
        {57345, u"Ready"_s},
        {57346, u"Rearrage your photos or move them to a different album"_s},
        {57347, u"An error occurred while updating your software.\n\nThe new version could not be installed "
                u"at this time."_s},
        {57348, u"Albrevo Assistant has been successfully updated!"_s},
    };
    return table;
}

} // namespace

QString LoadString(int id)
{
    // QHash::value returns a default-constructed, empty QString for any id not in the table.
    return Table().value(id);
}

QString ClientBuild()
{
    // For a version "1.2.345", lastIndexOf finds the last dot and mid returns "345". With no dot,
    // lastIndexOf gives -1, so mid(0) returns the whole version. An empty version gives an empty
    // build.
    static const QString build = [] {
        const QString version = LoadString(ids::BuildNumber);
        return version.mid(version.lastIndexOf(u'.') + 1);
    }();
    return build;
}
