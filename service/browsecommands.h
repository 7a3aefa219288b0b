#pragma once

#include "answer.h"

struct CommandCall;

// The commands that read: login, topics, albums, photos, favourite users, and the two notices
// (first install, promotion shown).
class CBrowseCommands {
public:
    static CAnswer Login(CommandCall& call);
    static CAnswer GetTopics(CommandCall& call);
    static CAnswer GetAllAlbums(CommandCall& call);
    static CAnswer GetAllPhotos(CommandCall& call);
    static CAnswer GetFavoriteUsers(CommandCall& call);
    static CAnswer NewInstall(CommandCall& call);
    static CAnswer PromoInfo(CommandCall& call);
};
