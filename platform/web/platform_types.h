// The web page's records behind platform.h. A page has no signals to
// block and nothing to keep of a wait: the wait sleeps on the page's own
// events (wait.js).
#ifndef ZORVIK_PLATFORM_WEB_PLATFORM_TYPES_H
#define ZORVIK_PLATFORM_WEB_PLATFORM_TYPES_H

struct StartMask {};
struct EventWait {};

#endif
