# Run by cpack after it made the .deb (CPACK_POST_BUILD_SCRIPTS). CPack calls ldconfig
# from the maintainer scripts (or a trigger) for any shared object under
# /usr/lib/<folder>/, but the two modules in /usr/lib/vesk and the maps tool in
# /usr/lib/vesk-maps are opened by path, never through the loader's cache: the
# package is rebuilt without that call, and without a script left with nothing else.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND ${DPKG_DEB} --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  set(changed FALSE)
  foreach(script IN ITEMS postinst postrm triggers)
    set(path "${tree}/DEBIAN/${script}")
    if(NOT EXISTS "${path}")
      continue()
    endif()
    file(READ "${path}" text)
    # CPack's own: a shell script whose one command is ldconfig, or the trigger's line.
    string(REGEX REPLACE "#![^\n]*|set -e|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then|ldconfig|fi|activate-noawait ldconfig|[ \t\n]" "" rest "${text}")
    if(rest STREQUAL "")
      file(REMOVE "${path}")
      set(changed TRUE)
    endif()
  endforeach()
  if(changed)
    execute_process(COMMAND ${DPKG_DEB} --root-owner-group --build "${tree}" "${deb}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
