# The browser build (tools/web configures it with emcmake): the same sources as the desktop's, linked into one
# WebAssembly program against libraries built from Debian's source packages under KB_WEB_PREFIX. No threads, no
# ASYNCIFY: the browser's animation frame runs the frame loop (src/engine/web/).
set(KB_WEB_PREFIX "" CACHE PATH "Prefix of the WebAssembly builds of SDL2, Bullet, Box2D, SQLite and Dear ImGui")
set(KB_WEB_OUT "${CMAKE_BINARY_DIR}/site" CACHE PATH "Folder the page is written to")
if(NOT KB_WEB_PREFIX)
  message(FATAL_ERROR "KB_WEB_PREFIX is not set: build the browser version with tools/web")
endif()

set(KB_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH "The interface font")
file(GLOB_RECURSE WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
add_executable(kerbstone ${WEB_SOURCES})
# One static program: no position-independent code (it costs WebAssembly speed and size).
set_target_properties(kerbstone PROPERTIES OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${KB_WEB_OUT}
                                           POSITION_INDEPENDENT_CODE OFF)

# Asset files left out of index.data and fetched when a scene first needs them (a level's scene and meshes, the
# demos'): the first visit downloads only what the garage draws. web/site.py copies them beside the page and lists
# them per scene; the service worker caches the first level's with the page.
set(KB_WEB_DEFERRED "meshes/levels/*" "meshes/demos/*" "scenes/level_[0-9]*.json" "scenes/demo_*.json")
set(KB_WEB_PRECACHED scenes/level_01.json)
set(deferred_excludes)
foreach(pattern IN LISTS KB_WEB_DEFERRED)
  list(APPEND deferred_excludes "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/${pattern}")
endforeach()

set(web_flags -O3 -msimd128 -fwasm-exceptions)
target_compile_options(kerbstone PRIVATE ${web_flags} -Wno-deprecated-experimental-coroutine)
# The libc++ 13 shims come first so that they stand in for the standard headers they complete.
target_include_directories(kerbstone BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/web/shims)
target_include_directories(kerbstone PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_include_directories(kerbstone SYSTEM PRIVATE ${KB_WEB_PREFIX}/include ${KB_WEB_PREFIX}/include/SDL2
  ${KB_WEB_PREFIX}/include/imgui ${KB_WEB_PREFIX}/include/bullet ${KB_WEB_PREFIX}/system-include)
target_compile_definitions(kerbstone PRIVATE KB_ASSET_DIR="/assets" FMT_HEADER_ONLY)

target_link_directories(kerbstone PRIVATE ${KB_WEB_PREFIX}/lib)
target_link_libraries(kerbstone PRIVATE imgui SDL2 BulletDynamics BulletCollision LinearMath box2d sqlite3 idbfs.js)
target_link_options(kerbstone PRIVATE ${web_flags}
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sMINIFY_HTML=0 -sEXIT_RUNTIME=0 -sENVIRONMENT=web
  # SDL's audio needs these of Emscripten's library (read from a file: the names begin with '$').
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-functions.json
  "-sEXPORTED_RUNTIME_METHODS=[ccall]"
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets" ${deferred_excludes}
  # The interface font from the same Debian package as the desktop's, where the game looks for it.
  "SHELL:--preload-file ${KB_WEB_FONT}@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
set_property(TARGET kerbstone APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/shell.html)

# The page's own scripts beside index.html (copied again whenever one changes).
file(GLOB KB_PAGE_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/page/*.js)
foreach(script IN LISTS KB_PAGE_SCRIPTS)
  get_filename_component(name ${script} NAME)
  configure_file(${script} ${KB_WEB_OUT}/page/${name} COPYONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${KB_WEB_OUT}/manifest.webmanifest COPYONLY)
# After each link: the held-back assets and their list, the icons, and the service worker named by the content hash
# of the build's files.
add_custom_command(TARGET kerbstone POST_BUILD
                   COMMAND python3 ${CMAKE_SOURCE_DIR}/web/site.py ${KB_WEB_OUT} ${CMAKE_SOURCE_DIR}/assets
                           --deferred ${KB_WEB_DEFERRED} --precache ${KB_WEB_PRECACHED}
                   VERBATIM)
# (The page's scripts too: the worker's hash covers them.)
set_property(TARGET kerbstone APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/sw.js
                                                           ${CMAKE_SOURCE_DIR}/web/site.py ${KB_PAGE_SCRIPTS})
