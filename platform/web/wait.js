// The page's side of the game's waits (platform.cpp), an Emscripten
// JavaScript library. Each wait sleeps through ASYNCIFY: the game's
// stack is put aside, the page runs on, and wakeUp resumes the game where
// it called. While the game sleeps for input, the page asks for no timer,
// no animation frame and no task: it is woken by the browser's own event
// dispatch, and only when SDL has queued something.
//
// Emscripten's SDL (library_sdl.js) takes every DOM event it listens to in
// SDL.receiveEvent, queues what it makes of it in SDL.events and ends with
// SDL.flushEventsToHandler(), looked up afresh each time. The wait puts
// its wake-up there for as long as it sleeps.
//
// Module.waitingSince tells anyone who looks (the tests do) since when the
// game has slept for input, in performance.now()'s milliseconds; null
// while it runs or waits for a frame.
//
// Emscripten 3.1 names the library entry point mergeInto, later releases
// addToLibrary; both take the same object.
(typeof addToLibrary === 'function' ? addToLibrary : function (entries) {
  mergeInto(LibraryManager.library, entries);
})({
  zorvik_wait_for_input__deps: ['$SDL'],
  zorvik_wait_for_input__async: true,
  zorvik_wait_for_input: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      if (SDL.events.length > 0) {
        wakeUp();
        return;
      }
      var flush = SDL.flushEventsToHandler;
      Module['waitingSince'] = performance.now();
      SDL.flushEventsToHandler = function () {
        flush();
        if (SDL.events.length === 0) {
          return;  // an event SDL keeps nothing of (a key's keypress)
        }
        SDL.flushEventsToHandler = flush;
        Module['waitingSince'] = null;
        // The game runs after the browser's handling of this event, not
        // inside SDL's listener.
        Promise.resolve().then(wakeUp);
      };
    });
  },

  zorvik_next_frame__async: true,
  zorvik_next_frame: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      requestAnimationFrame(function () {
        wakeUp();
      });
    });
  },

  zorvik_ended: function (status) {
    if (Module['onGameEnded']) {
      Module['onGameEnded'](status);
    }
  },

  // The font module keys its picture's background colour out, which a
  // canvas cannot do; the picture's own alpha channel already leaves the
  // background out of every blit. Emscripten's version does nothing
  // either, but warns on the console.
  SDL_SetColorKey: function (surface, flag, key) {
    return 0;
  },
});
