// The page's side of KeepGame and ReadKeptGame (platform.cpp), an
// Emscripten JavaScript library: the game's line of text in the
// browser's localStorage, written at once on every change (a phone that
// kills the browser sends no pagehide), under a key of the page's path,
// so that two copies of the page on one origin keep a game each.
//
// Storage may throw at every touch (blocked by the player's settings,
// full, refused in private browsing): the game then plays on as if
// nothing were kept, and the console gets one warning line for the
// whole run, never an error.
(typeof addToLibrary === 'function' ? addToLibrary : function (entries) {
  mergeInto(LibraryManager.library, entries);
})({
  $zorvikStorage: {
    warned: false,
    // The page's folder: "/games/zorvik/" and "/games/zorvik/index.html"
    // are one page, and the installed app opens the first.
    key: function () {
      return 'zorvik-mind:' + location.pathname.replace(/index\.html$/, '');
    },
    failed: function (error) {
      if (!zorvikStorage.warned) {
        zorvikStorage.warned = true;
        console.warn('The game cannot be kept in this browser (' + error +
                     '); playing on without it.');
      }
    },
  },

  zorvik_keep_game__deps: ['$zorvikStorage'],
  zorvik_keep_game: function (text) {
    try {
      window.localStorage.setItem(zorvikStorage.key(), UTF8ToString(text));
    } catch (error) {
      zorvikStorage.failed(error);
    }
  },

  // Byte by byte: the game's text is ASCII, and anything else is not
  // the game's (0, as for nothing kept).
  zorvik_read_kept_game__deps: ['$zorvikStorage'],
  zorvik_read_kept_game: function (buffer, capacity) {
    var text;
    try {
      text = window.localStorage.getItem(zorvikStorage.key());
    } catch (error) {
      zorvikStorage.failed(error);
      return 0;
    }
    if (text === null || text.length >= capacity || /[^\x01-\x7f]/.test(text)) {
      return 0;
    }
    for (var index = 0; index < text.length; ++index) {
      HEAPU8[buffer + index] = text.charCodeAt(index);
    }
    HEAPU8[buffer + text.length] = 0;
    return text.length;
  },
});
