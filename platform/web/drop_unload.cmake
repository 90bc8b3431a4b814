# Takes the unload listener out of Emscripten's JavaScript:
#   cmake -DINPUT=zorvik.js -DOUTPUT=out.js -P drop_unload.cmake
# Emscripten's SDL listens for the window's unload to queue SDL_QUIT, which
# the game never sees (the page is gone by then); but a page with an
# unload handler is never kept in a browser's back/forward cache, so Back
# and Forward would load the page, and so the game, anew. The page keeps
# its game as it goes and needs no last word. Fails when a listener for
# unload is left in another form, so that a new Emscripten that adds one
# elsewhere is noticed at once.
file(READ "${INPUT}" script)
string(REGEX REPLACE "window\\.addEventListener\\( *\"unload\" *, *SDL\\.receiveEvent *\\) *;?" ""
       script "${script}")
string(REGEX MATCH "addEventListener\\( *[\"']unload[\"']|onunload *=" left "${script}")
if(left)
  message(FATAL_ERROR "${INPUT} still listens for unload (${left}): update ${CMAKE_CURRENT_LIST_FILE}")
endif()
file(WRITE "${OUTPUT}" "${script}")
