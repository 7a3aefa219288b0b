#pragma once

#include "platform/platform.h"

// The platform of the desktop client: the desktop's own way of opening urls comes first, and the
// screen's real colour depth.
class CUiPlatform : public CPlatform {
public:
    int OpenUrl(const QString& urlOrPath) override;
    int ScreenColorDepth() const override;
};
