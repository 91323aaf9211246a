# The web build: the game compiled by emscripten into a static folder
# site/ (index.html, quorlx.js, quorlx.wasm, each with its pre-compressed
# .gz and .br) that any web server serves.
# The generators run on the build machine, built first as a project of
# their own (tools/host) with the machine's compiler.
include(ExternalProject)
include(cmake/QuorlxEmbed.cmake)

set(HOST_DIR ${CMAKE_BINARY_DIR}/host)
ExternalProject_Add(host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools/host
  BINARY_DIR ${HOST_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=c++ -DQUORLX_FONT_DIR=${QUORLX_FONT_DIR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${HOST_DIR}/quorlx_embed ${HOST_DIR}/quorlx_glyphs ${HOST_DIR}/quorlx_cases
    ${HOST_DIR}/quorlx_webicons)

set(GEN ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${GEN})
quorlx_embed_resources(${HOST_DIR}/quorlx_embed ${GEN}/embedded_resources.cpp)

# The faces of the window's layout, each with the line height the layout
# was drawn for (toolkit/Graphics.cpp). The list's face draws the names
# of the file and the player: it carries every glyph its font covers; the
# others draw the window's own captions only.
set(WEB_FACES Arial:13:regular Arial:16:regular Arial:16:bold Arial:19:bold Arial:21:regular
  Arial:24:bold Arial:32:bold Arial:40:bold "Courier New:16:bold:all")
add_custom_command(
  OUTPUT ${GEN}/glyph_table.cpp
  COMMAND ${HOST_DIR}/quorlx_glyphs ${GEN}/glyph_table.cpp ${WEB_FACES}
  DEPENDS host_tools ${HOST_DIR}/quorlx_glyphs
  COMMENT "Rasterising the glyphs of the page"
  VERBATIM)
add_custom_command(
  OUTPUT ${GEN}/case_table.cpp
  COMMAND ${HOST_DIR}/quorlx_cases ${GEN}/case_table.cpp
  DEPENDS host_tools ${HOST_DIR}/quorlx_cases
  COMMENT "Tabling the desktop's upper case"
  VERBATIM)

set(WEB_COMPILE -fexceptions)
file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS toolkit/*.cpp base/*.cpp ini/*.cpp keeper/*.cpp backends/web/*.cpp)
# A page has no group to keep and no process to start: no keeper of a shared file.
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX "/keeper/(Keeper|Referee|main)\\.cpp$")
add_executable(quorlx app/WebMain.cpp ${PLATFORM_SOURCES} ${GAME_SOURCES} ${GEN}/embedded_resources.cpp ${GEN}/glyph_table.cpp
  ${GEN}/case_table.cpp)
add_dependencies(quorlx host_tools)
target_include_directories(quorlx PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(quorlx PRIVATE ${WEB_COMPILE})
set(SITE ${CMAKE_BINARY_DIR}/site)
set_target_properties(quorlx PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SITE} SUFFIX .js)
set_property(TARGET quorlx APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/backends/web/page.js)
# The app's manifest goes into the site first of all, before the page's
# other files are finished.
set_property(TARGET quorlx APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/backends/web/site/manifest.webmanifest)
add_custom_command(TARGET quorlx POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/backends/web/site/manifest.webmanifest ${SITE}
  VERBATIM)
target_link_options(quorlx PRIVATE ${WEB_COMPILE}
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  --pre-js ${CMAKE_SOURCE_DIR}/backends/web/page.js)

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
