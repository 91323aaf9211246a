# Writes the page's service worker into the site folder: the template with
# the SHA-256 of every file of the site, and the build's name made from
# them and the template. The last step of the web build, run when every
# other file of the site is in place:
#   cmake -DSITE=<site folder> -DTEMPLATE=<sw.js> -P QuorlxServiceWorker.cmake
# Files beside others in compressed form (.gz, .br) are the server's
# business: the worker keeps the plain files.
get_filename_component(SITE ${SITE} ABSOLUTE)
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(FILTER files EXCLUDE REGEX "(^sw\\.js|\\.gz|\\.br)$")
list(SORT files)
set(entries)
set(names)
foreach(f IN LISTS files)
  file(SHA256 ${SITE}/${f} hash)
  list(APPEND entries "\n  \"${f}\": \"${hash}\"")
  string(APPEND names "${f} ${hash}\n")
endforeach()
# The worker's own code is part of the build too.
file(SHA256 ${TEMPLATE} hash)
string(APPEND names "sw.js ${hash}\n")
list(JOIN entries "," QUORLX_FILES)
set(QUORLX_FILES "{${QUORLX_FILES}\n}")
string(SHA256 QUORLX_BUILD "${names}")
string(SUBSTRING ${QUORLX_BUILD} 0 16 QUORLX_BUILD)
file(READ ${TEMPLATE} template)
file(CONFIGURE OUTPUT ${SITE}/sw.js CONTENT "${template}" @ONLY)
