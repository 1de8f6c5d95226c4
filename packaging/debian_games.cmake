# Run by CPack after it installs the components into its staging folder and
# before it packs them. Debian keeps a game's program in /usr/games (its
# policy, 11.11: the section "games" asks for it), so the game's package has
# it there instead of in /usr/bin; from /usr/games it still finds its data in
# ../share/vantorix, /usr/share/vantorix.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/usr/bin/vantorix")
list(LENGTH programs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "Expected one usr/bin/vantorix in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}, found: ${programs}")
endif()
get_filename_component(bin "${programs}" DIRECTORY)
get_filename_component(usr "${bin}" DIRECTORY)
file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${programs}" "${usr}/games/vantorix")
file(GLOB left "${bin}/*")
if(NOT left)
  file(REMOVE_RECURSE "${bin}")
endif()
