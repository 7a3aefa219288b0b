#pragma once

// Every helper header at once. Code includes the header of the concern it uses instead.
#include "app/browser.h"
#include "app/programpaths.h"
#include "app/proxysettings.h"
#include "app/screencolors.h"
#include "app/tempfiles.h"
#include "app/textformat.h"
#include "app/wiretext.h"
