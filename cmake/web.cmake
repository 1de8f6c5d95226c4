# The browser build (scripts/web.sh), with emscripten's own toolchain file.
# Debian's emscripten has no packages of the libraries, and its ports would
# download them: the libraries are the ones scripts/web.sh built from
# Debian's sources into VANTORIX_WEB_PREFIX, linked by their full paths
# under the target names the other systems' packages give them.
set(VANTORIX_WEB_PREFIX "" CACHE PATH "The folder of the libraries built for the browser")
if(NOT IS_DIRECTORY "${VANTORIX_WEB_PREFIX}/lib")
  message(FATAL_ERROR "VANTORIX_WEB_PREFIX (${VANTORIX_WEB_PREFIX}) holds no libraries: "
    "scripts/web.sh deps builds them")
endif()

function(vantorix_web_library target)
  set(paths)
  foreach(name IN LISTS ARGN)
    set(path "${VANTORIX_WEB_PREFIX}/lib/lib${name}.a")
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "${path} is missing: scripts/web.sh deps builds it")
    endif()
    list(APPEND paths "${path}")
  endforeach()
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES
    INTERFACE_LINK_LIBRARIES "${paths}"
    INTERFACE_INCLUDE_DIRECTORIES "${VANTORIX_WEB_PREFIX}/include/SDL2;${VANTORIX_WEB_PREFIX}/include")
endfunction()

# Each with what it needs after it: a static library's references are
# resolved by the archives that follow it.
vantorix_web_library(SDL2::SDL2 SDL2)
vantorix_web_library(SDL2_image::SDL2_image SDL2_image SDL2)
vantorix_web_library(SDL2_ttf::SDL2_ttf SDL2_ttf freetype SDL2)
vantorix_web_library(SDL2_mixer::SDL2_mixer SDL2_mixer xmp SDL2)
vantorix_web_library(PkgConfig::SODIUM sodium)

# C++ exceptions are how the game reports a damaged file or a failed start:
# emscripten turns them off unless asked, at compiling and at linking.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
