# The web build: the game compiled by emscripten into a static folder
# site/ (index.html, quorlx.js, quorlx.wasm) that any web server serves.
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
  BUILD_BYPRODUCTS ${HOST_DIR}/quorlx_embed ${HOST_DIR}/quorlx_glyphs)

set(GEN ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${GEN})
quorlx_embed_resources(${HOST_DIR}/quorlx_embed ${GEN}/embedded_resources.cpp)

# The faces of the window's layout, each with the line height the layout
# was drawn for (platform/Graphics.cpp).
set(WEB_FACES Arial:13:regular Arial:16:regular Arial:16:bold Arial:19:bold Arial:21:regular
  Arial:24:bold Arial:32:bold Arial:40:bold "Courier New:16:bold")
add_custom_command(
  OUTPUT ${GEN}/glyph_table.cpp
  COMMAND ${HOST_DIR}/quorlx_glyphs ${GEN}/glyph_table.cpp ${WEB_FACES}
  DEPENDS host_tools
  COMMENT "Rasterising the glyphs of the page"
  VERBATIM)

set(WEB_COMPILE -fexceptions)
file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS platform/*.cpp platform/ini/*.cpp platform/web/*.cpp)
# A page has no group to keep and no process to start: no keeper of a shared file.
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX "/platform/ini/(Keeper|Referee)\\.cpp$")
add_executable(quorlx app/WebMain.cpp ${PLATFORM_SOURCES} ${GAME_SOURCES} ${GEN}/embedded_resources.cpp ${GEN}/glyph_table.cpp)
add_dependencies(quorlx host_tools)
target_include_directories(quorlx PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(quorlx PRIVATE ${WEB_COMPILE})
set(SITE ${CMAKE_BINARY_DIR}/site)
set_target_properties(quorlx PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SITE} SUFFIX .js)
set_property(TARGET quorlx APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/page.js)
target_link_options(quorlx PRIVATE ${WEB_COMPILE}
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  --pre-js ${CMAKE_SOURCE_DIR}/platform/web/page.js)

add_custom_command(TARGET quorlx POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/platform/web/site/index.html ${SITE}/index.html
  VERBATIM)
