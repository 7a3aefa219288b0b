#pragma once

#include "answer.h"

struct CommandCall;

// The commands that change the member's albums and photos. Each checks that every album and photo it
// touches is the member's own; one refused part refuses the whole command.
class CEditCommands {
public:
    static CAnswer CreateAlbum(CommandCall& call);
    static CAnswer UpdateAlbums(CommandCall& call);
    static CAnswer UpdatePhotos(CommandCall& call);
    static CAnswer DelAlbum(CommandCall& call);
    static CAnswer DelPhoto(CommandCall& call);
    static CAnswer AddPhoto(CommandCall& call);
};
