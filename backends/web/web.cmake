# The page: the game on the web backend, compiled by emscripten into a
# static folder site/ (index.html, quorlx.js, quorlx.wasm, each with its
# pre-compressed .gz and .br) that any web server serves.
add_executable(quorlx ${CMAKE_SOURCE_DIR}/app/WebMain.cpp)
target_link_libraries(quorlx PRIVATE quorlx_game quorlx_web)
set(SITE ${CMAKE_BINARY_DIR}/site)
set_target_properties(quorlx PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SITE} SUFFIX .js)
set_property(TARGET quorlx APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/backends/web/page.js ${GEN}/page_numbers.js)
add_dependencies(quorlx quorlx_page_numbers)
# The app's manifest goes into the site first of all, before the page's
# other files are finished.
set_property(TARGET quorlx APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/backends/web/site/manifest.webmanifest)
add_custom_command(TARGET quorlx POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/backends/web/site/manifest.webmanifest ${SITE}
  VERBATIM)
target_link_options(quorlx PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  "SHELL:--pre-js ${GEN}/page_numbers.js" "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/backends/web/page.js")

find_program(BROTLI brotli)
if(NOT BROTLI)
  set(BROTLI "")
endif()
set_property(TARGET quorlx APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/backends/web/site/index.html)
add_custom_command(TARGET quorlx POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/backends/web/site -DSITE=${SITE} -DBROTLI=${BROTLI}
    -P ${CMAKE_SOURCE_DIR}/backends/web/site.cmake
  VERBATIM)

# The page as an installable app that plays offline: its icons enlarged
# from the program's icon, and last, when every other file of the site is
# in place, the service worker with their hashes.
set(WEB_ICONS ${SITE}/icon-192.png ${SITE}/icon-512.png ${SITE}/icon-maskable-512.png)
add_custom_command(
  OUTPUT ${WEB_ICONS}
  COMMAND ${HOST_DIR}/quorlx_webicons ${CMAKE_SOURCE_DIR}/resources/icon/MAINICON.ico ${SITE}
  DEPENDS host_tools ${HOST_DIR}/quorlx_webicons ${CMAKE_SOURCE_DIR}/resources/icon/MAINICON.ico
  COMMENT "Making the icons of the page"
  VERBATIM)
add_custom_target(quorlx_site ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${SITE} -DTEMPLATE=${CMAKE_SOURCE_DIR}/backends/web/sw.js
    -P ${CMAKE_SOURCE_DIR}/cmake/QuorlxServiceWorker.cmake
  DEPENDS ${WEB_ICONS}
  COMMENT "Writing the service worker of the page"
  VERBATIM)
add_dependencies(quorlx_site quorlx)
