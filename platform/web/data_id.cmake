# Gives the page's data an id made from its content in Emscripten's
# JavaScript:
#   cmake -DSCRIPT=zorvik.js -DDATA=zorvik.data -P data_id.cmake
# (SCRIPT rewritten in place). Emscripten's file packager gives the data a
# random id, which only its cache in the browser's database reads (a cache
# the page does not use). The id goes in before the minifier, whose short
# names follow how often each character comes in the whole script: a
# random id left in until after it changed them from one build to the next.
# A packager whose id is not a random UUID leaves the script as it was.
file(SHA256 "${DATA}" data_sum)
string(UUID data_id NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8 NAME "${data_sum}" TYPE SHA1)
file(READ "${SCRIPT}" script)
string(REGEX REPLACE "(package_uuid\"?: ?\")[0-9a-f-]+\"" "\\1${data_id}\"" script "${script}")
file(WRITE "${SCRIPT}" "${script}")
