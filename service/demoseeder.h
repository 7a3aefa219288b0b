#pragma once

#include <QString>

class CVelmoraStore;
class CPictureFiles;

// The demo community made by --seed-demo: members "demo" (password "demo", free) and "pro" (password
// "pro", premium), favourite members with albums of their own, albums of made-up photos in several
// sizes (portrait ones among them), a full album, an empty album, and titles and captions with
// accents, the euro sign and line breaks. A data folder is seeded once; later starts keep what is
// there.
class CDemoSeeder {
public:
    // Returns false with error set when the seed could not be stored.
    static bool Seed(CVelmoraStore& store, const CPictureFiles& pictures, int freePhotoLimit, QString* error);
};
