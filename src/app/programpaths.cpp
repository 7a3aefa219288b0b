/*
 * Gives the running program's path and folder, the desktop folder, and a file's name without its
 * extension. Folders end in "/".
 */
#include "programpaths.h"

#include "platform/platform.h"

using namespace Qt::StringLiterals;

QString GetProgramPath()
{
    return Platform().ProgramPath();
}

QString GetProgramFolder()
{
    const QString path = GetProgramPath();
    // A path without "/" gives index -1, hence an empty folder.
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString GetDesktopFolder()
{
    return Platform().DesktopFolder() + u'/';
}

QString GetFileTitle(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}
