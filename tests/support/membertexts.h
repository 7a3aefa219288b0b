#pragma once

#include <QString>

// Messages as the member reads them, written out here rather than taken from the program's string
// table, so that a wrong entry in the table fails the tests that show it.
inline const QString kUpdateFailedText = QStringLiteral(
    "An error occurred while updating your software.\n\nThe new version could not be installed at "
    "this time.");
inline const QString kUpdateSucceededText =
    QStringLiteral("Albrevo Assistant has been successfully updated!");
inline const QString kParseErrorText =
    QStringLiteral("An error occurred while parsing album data.  Please try again.");

// The backup window's headline for an album line and the album's title.
inline QString BackupHeadlineText(const QString& albumLine, const QString& title)
{
    return QStringLiteral("Back up your online photos to your computer's hard drive.\n") + albumLine +
           QStringLiteral("  ") + title;
}

// The question after a photo that could not be fetched or written.
inline QString PhotoNotRetrievedText(const QString& path)
{
    return path +
           QStringLiteral(" could not be retrieved from the server. You can run this backup again in a "
                          "few minutes to try again.\nWould you like to continue?");
}
