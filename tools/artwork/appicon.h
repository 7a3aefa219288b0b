#pragma once

#include <QString>

// Writes the program's icon as folder/NxN/apps/name.png for every size of the icon theme; returns how
// many could not be written.
int SaveAppIcons(const QString& folder, const QString& name);
