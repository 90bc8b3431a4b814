// The module's one default font, shared by the default-font forms of the
// font operations. Internal to the font module.
#ifndef ZORVIK_FONT_DEFAULT_FONT_H
#define ZORVIK_FONT_DEFAULT_FONT_H

#include "font.h"

// Zero until FontUseDefault fills it: no surface, all entries 0.
BitmapFont& DefaultFont();

#endif
