# Finishes the site folder after each link (cmake -P, with SOURCE, SITE and
# optionally BROTLI set): index.html with the size of quorlx.wasm, whose
# loading picture counts the bytes against it, and beside each file that a
# server sends as text or code its pre-compressed forms, .gz always and .br
# when the build machine has brotli (Debian's package "brotli"), for a
# server that sends them as they lie (scripts/serve-web.py).
file(READ ${SOURCE}/index.html html)
file(SIZE ${SITE}/quorlx.wasm wasm_bytes)
string(REPLACE "@WASM_BYTES@" "${wasm_bytes}" html "${html}")
file(WRITE ${SITE}/index.html "${html}")

file(GLOB packed ${SITE}/*.gz ${SITE}/*.br)
if(packed)
  file(REMOVE ${packed})
endif()
file(GLOB files ${SITE}/*.html ${SITE}/*.js ${SITE}/*.wasm ${SITE}/*.json ${SITE}/*.webmanifest
  ${SITE}/*.css ${SITE}/*.svg)
foreach(f IN LISTS files)
  # -n: no name or time inside, so the same file packs to the same bytes.
  execute_process(COMMAND gzip -9 -n -k -f ${f} COMMAND_ERROR_IS_FATAL ANY)
  if(BROTLI)
    execute_process(COMMAND ${BROTLI} -q 11 -k -f ${f} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
