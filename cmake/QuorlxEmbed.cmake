# The files carried inside the program: every file under resources/, and
# the three font faces the window uses, so that its text never depends on
# the fonts of the machine it runs on. EMBED is the embedding tool (a
# target or a path); OUT the C++ table it writes; what follows, targets
# that must be built before (the build machine's tools of a web build).

function(quorlx_embed_resources embed out)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
  list(FILTER files EXCLUDE REGEX "/(README[^/]*|\\.[^/]*)$")
  get_filename_component(dir ${out} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${embed} ${CMAKE_SOURCE_DIR}/resources ${out} ${files}
    DEPENDS ${embed} ${ARGN} ${files}
    COMMENT "Embedding resources"
    VERBATIM)
endfunction()

set(QUORLX_FONT_DIR /usr/share/fonts/truetype/liberation2 CACHE PATH
  "Folder of the Liberation fonts (Debian package fonts-liberation2)")

function(quorlx_embed_fonts embed out)
  set(files)
  foreach(face LiberationSans-Regular LiberationSans-Bold LiberationMono-Bold)
    if(NOT EXISTS ${QUORLX_FONT_DIR}/${face}.ttf)
      message(FATAL_ERROR "The font ${QUORLX_FONT_DIR}/${face}.ttf is missing: "
        "install the package fonts-liberation2 or set QUORLX_FONT_DIR.")
    endif()
    list(APPEND files ${QUORLX_FONT_DIR}/${face}.ttf)
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${embed} --fonts ${out} ${files}
    DEPENDS ${embed} ${files}
    COMMENT "Embedding fonts"
    VERBATIM)
endfunction()
