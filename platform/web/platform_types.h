// The web page's records behind platform.h. A page has no signals to
// block and nothing to keep of a wait: the wait sleeps on the page's own
// events (wait.js). The page's voice is its live region (say.js), which
// needs nothing kept either.
#ifndef ZORVIK_PLATFORM_WEB_PLATFORM_TYPES_H
#define ZORVIK_PLATFORM_WEB_PLATFORM_TYPES_H

struct StartMask {};
struct EventWait {};
struct Voice {};

#endif
