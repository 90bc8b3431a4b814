// The page's side of Say (platform.cpp), an Emscripten JavaScript
// library: hands each sentence to the page (Module.say, in index.html),
// which puts it into its live region for the screen reader. Nothing
// waits and nothing is written to the console.
(typeof addToLibrary === 'function' ? addToLibrary : function (entries) {
  mergeInto(LibraryManager.library, entries);
})({
  zorvik_say: function (sentence) {
    var say = Module['say'];
    if (typeof say === 'function') {
      say(UTF8ToString(sentence));
    }
  },
});
