# Puts the web page together: cmake -DSITE=DIR -DFILES=a|b|... \
#   -DINSTALL_FILES=c|d|... -DLANGUAGE_FILES=e|f|... \
#   -DSERVICE_WORKER=service-worker.js -P make_site.cmake
# (the lists joined with "|"). Copies FILES and INSTALL_FILES into a
# fresh SITE, then writes SITE/service-worker.js from SERVICE_WORKER with
# the list of the page's files and a cache name made of their content,
# so that the same files give the same name. INSTALL_FILES (the home
# screen's icons) are served but kept out of that list: a browser fetches
# them only to install the page, so a first visit never loads them.
# LANGUAGE_FILES (each language's catalog and manifest) are served and
# kept out of that list too, as a page loads only its language's, which
# the service worker adds itself; their content still names the cache.
file(REMOVE_RECURSE "${SITE}")
file(MAKE_DIRECTORY "${SITE}")
set(listed "'./'")
set(contents "")
string(REPLACE "|" ";" FILES "${FILES}")
string(REPLACE "|" ";" INSTALL_FILES "${INSTALL_FILES}")
string(REPLACE "|" ";" LANGUAGE_FILES "${LANGUAGE_FILES}")
foreach(path IN LISTS INSTALL_FILES)
  get_filename_component(name "${path}" NAME)
  file(COPY_FILE "${path}" "${SITE}/${name}")
  file(CHMOD "${SITE}/${name}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
foreach(path IN LISTS LANGUAGE_FILES)
  get_filename_component(name "${path}" NAME)
  file(COPY_FILE "${path}" "${SITE}/${name}")
  file(CHMOD "${SITE}/${name}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(SHA256 "${SITE}/${name}" sum)
  string(APPEND contents "${name} ${sum}\n")
endforeach()
foreach(path IN LISTS FILES)
  get_filename_component(name "${path}" NAME)
  file(COPY_FILE "${path}" "${SITE}/${name}")
  # Served, never run: the same modes whoever built it and however.
  file(CHMOD "${SITE}/${name}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(SHA256 "${SITE}/${name}" sum)
  string(APPEND contents "${name} ${sum}\n")
  string(APPEND listed ", '${name}'")
endforeach()

string(SHA256 cache_sum "${contents}")
string(SUBSTRING "${cache_sum}" 0 16 cache_sum)
set(ZORVIK_CACHE "zorvik-${cache_sum}")
set(ZORVIK_FILES "${listed}")
configure_file("${SERVICE_WORKER}" "${SITE}/service-worker.js" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
