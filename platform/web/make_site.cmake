# Puts the web page together: cmake -DSITE=DIR -DFILES=a;b;... \
#   -DSERVICE_WORKER=service-worker.js -P make_site.cmake
# (FILES joined with "|"). Copies FILES into a fresh SITE, then writes SITE/service-worker.js from
# SERVICE_WORKER with the list of the page's files and a cache name made
# of their content, so that the same files give the same name.
file(REMOVE_RECURSE "${SITE}")
file(MAKE_DIRECTORY "${SITE}")
set(listed "'./'")
set(contents "")
string(REPLACE "|" ";" FILES "${FILES}")
foreach(path IN LISTS FILES)
  get_filename_component(name "${path}" NAME)
  file(COPY_FILE "${path}" "${SITE}/${name}")
  file(SHA256 "${SITE}/${name}" sum)
  string(APPEND contents "${name} ${sum}\n")
  string(APPEND listed ", '${name}'")
endforeach()
string(SHA256 cache_sum "${contents}")
string(SUBSTRING "${cache_sum}" 0 16 cache_sum)
set(ZORVIK_CACHE "zorvik-${cache_sum}")
set(ZORVIK_FILES "${listed}")
configure_file("${SERVICE_WORKER}" "${SITE}/service-worker.js" @ONLY)
