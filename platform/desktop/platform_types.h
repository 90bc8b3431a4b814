// The desktop's records behind platform.h: the mask of signals the
// process had before PrepareProcess blocked SIGINT and SIGTERM, and the
// sleep on SDL's display connection (event_wait.h), and the voice that
// speaks the game's sentences (voice.h).
#ifndef ZORVIK_PLATFORM_DESKTOP_PLATFORM_TYPES_H
#define ZORVIK_PLATFORM_DESKTOP_PLATFORM_TYPES_H

#include <signal.h>

#include "event_wait.h"
#include "voice.h"

using StartMask = sigset_t;

#endif
