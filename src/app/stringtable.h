#pragma once

#include <QString>

// The numbered texts of the program, shared by the core and the windows.
namespace ids {
inline constexpr int BuildDate = 3;
inline constexpr int BuildNumber = 4;
inline constexpr int AlbumNeedsTopic = 5;
inline constexpr int AlbumNeedsTitle = 6;
inline constexpr int ConfirmPrivateAlbum = 7;
inline constexpr int ConfirmDeleteAlbum = 8;
inline constexpr int UnlimitedOnly = 28;
inline constexpr int AboutMenuEntry = 101;
inline constexpr int ParseError = 103;
inline constexpr int ConfirmDeletePhoto = 105;
inline constexpr int MovePhoto = 108;
inline constexpr int AlbumFull = 110;
inline constexpr int FavoriteUsers = 112;
inline constexpr int MyAlbums = 113;
inline constexpr int NoFavoriteUsers = 114;
inline constexpr int EditFavoriteUsers = 115;
inline constexpr int BackupHeadline = 116;
inline constexpr int Finished = 117;
inline constexpr int ProcessingAlbum = 118;
inline constexpr int CopyingPhoto = 119;
inline constexpr int PhotoNotRetrieved = 120;
inline constexpr int ProxyIncomplete = 129;
inline constexpr int ScreenTooFewColours = 130;
inline constexpr int ConfirmDeleteAllPhotos = 32772;
inline constexpr int CacheDeleted = 32774;
inline constexpr int Ready = 57345;
inline constexpr int RearrangeHint = 57346;
inline constexpr int UpdateFailed = 57347;
inline constexpr int UpdateSucceeded = 57348;
} // namespace ids

// The text of a number, or an empty text when the table has none.
QString LoadString(int id);

// The program's version string and its build number, the text after its last ".".
QString ClientBuild();
