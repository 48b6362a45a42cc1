# Installing and packing.
#
# `cmake --install <build> --prefix <dir>` puts Vesk and vesk-maps in <dir>/bin and
# what the program ships in <dir>/share/vesk, where AppInfo::resourcesFolder() finds it
# from the program's own place; the desktop entries, the icons and the AppStream file go
# where a Linux desktop looks for them. The folders are fixed, not GNUInstallDirs':
# the program looks for its files one folder up from its own.
# `cpack -G DEB` in the build folder packs the same install under /usr.
#
# Whatever is made from a template is made when configuring or building, into
# <build>/packaging; only the desktop entries, which name the program by its installed
# path, are written at install time, and then straight into the install's own folder:
# two installs at once, or a root's then a user's, share no file in the build tree.

set(VESK_PACKAGING ${CMAKE_CURRENT_BINARY_DIR}/packaging)

install(TARGETS Vesk vesk-maps RUNTIME DESTINATION bin)
install(DIRECTORY share/vesk/ DESTINATION share/vesk)
install(FILES share/vesk/vesk.svg DESTINATION share/icons/hicolor/scalable/apps)
# The tray's icon by name, which a StatusNotifierItem host recolours for its panel.
install(FILES share/vesk/vesk-symbolic.svg DESTINATION share/icons/hicolor/symbolic/apps)

# --- the release: its version and date from the changelog's newest entry ------------
file(STRINGS share/doc/changelog _vesk_changelog)
list(GET _vesk_changelog 0 _vesk_head)
if(NOT _vesk_head MATCHES "^vesk \\(([^)]+)\\)" OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "share/doc/changelog's newest entry is not version ${PROJECT_VERSION}: ${_vesk_head}")
endif()
foreach(_line IN LISTS _vesk_changelog)
  if(_line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(_day ${CMAKE_MATCH_1})
    set(_year ${CMAKE_MATCH_3})
    set(_vesk_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND _vesk_months ${CMAKE_MATCH_2} _month)
    math(EXPR _month "${_month} + 1")
    if(_month LESS 10)
      set(_month 0${_month})
    endif()
    if(_day LESS 10)
      set(_day 0${_day})
    endif()
    set(VESK_RELEASE_DATE ${_year}-${_month}-${_day})
    break()
  endif()
endforeach()
if(NOT VESK_RELEASE_DATE)
  message(FATAL_ERROR "share/doc/changelog's newest entry has no date line")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS share/doc/changelog)
configure_file(share/metainfo/dev.claude-vesk.Vesk.metainfo.xml.in ${VESK_PACKAGING}/dev.claude-vesk.Vesk.metainfo.xml @ONLY)
install(FILES ${VESK_PACKAGING}/dev.claude-vesk.Vesk.metainfo.xml DESTINATION share/metainfo)

# --- made at build time: the manual pages and the changelog compressed as Debian
# keeps them (no name or time in the header), the icon drawn at the usual sizes --------
find_program(VESK_GZIP gzip REQUIRED)
set(_vesk_made)
foreach(_page Vesk vesk-maps)
  add_custom_command(OUTPUT ${VESK_PACKAGING}/${_page}.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VESK_PACKAGING}
    COMMAND ${VESK_GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/share/man/${_page}.1 > ${VESK_PACKAGING}/${_page}.1.gz
    DEPENDS share/man/${_page}.1 VERBATIM)
  list(APPEND _vesk_made ${VESK_PACKAGING}/${_page}.1.gz)
  install(FILES ${VESK_PACKAGING}/${_page}.1.gz DESTINATION share/man/man1)
endforeach()
add_custom_command(OUTPUT ${VESK_PACKAGING}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VESK_PACKAGING}
  COMMAND ${VESK_GZIP} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/share/doc/changelog > ${VESK_PACKAGING}/changelog.gz
  DEPENDS share/doc/changelog VERBATIM)
list(APPEND _vesk_made ${VESK_PACKAGING}/changelog.gz)
# rsvg-convert (librsvg2-bin, which scripts/setup installs) draws the icon's PNGs.
find_program(VESK_RSVG rsvg-convert REQUIRED)
set(VESK_ICON_SIZES 16 22 24 32 48 64 128 256 512)
foreach(_size IN LISTS VESK_ICON_SIZES)
  set(_png ${VESK_PACKAGING}/icons/${_size}x${_size}/vesk.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VESK_PACKAGING}/icons/${_size}x${_size}
    COMMAND ${VESK_RSVG} -w ${_size} -h ${_size} -o ${_png} ${CMAKE_CURRENT_SOURCE_DIR}/share/vesk/vesk.svg
    DEPENDS share/vesk/vesk.svg VERBATIM)
  list(APPEND _vesk_made ${_png})
  install(FILES ${_png} DESTINATION share/icons/hicolor/${_size}x${_size}/apps)
endforeach()
add_custom_target(vesk_packaging ALL DEPENDS ${_vesk_made})
add_dependencies(Vesk vesk_packaging)

# The licence: Vesk is GPL-3.0-or-later; vesk-maps, linking the GPL-3 geonames library,
# GPL-3 (maps/LICENSE); the towns index CC BY 4.0 as GeoNames' data. The copyright file
# in Debian's machine-readable form says which is which.
install(FILES share/doc/copyright ${VESK_PACKAGING}/changelog.gz DESTINATION share/doc/vesk)
install(FILES maps/LICENSE DESTINATION share/doc/vesk RENAME vesk-maps-LICENSE)

# --- the desktop entries ---------------------------------------------------------------
# One for the program, one per edition for its link scheme, in the same form as the
# entry the program writes for the user at start (vesk-<edition>.desktop). They start
# the program by its installed path, known only when installing: written then into the
# install's own folder (DESTDIR honoured), and listed in its manifest.
# CMake writes the list of what it installed into the build folder last; one left by
# another user's install (root's) could not be rewritten, so it is taken away first.
install(CODE "file(REMOVE \"${CMAKE_CURRENT_BINARY_DIR}/install_manifest.txt\")")
install(CODE "set(VESK_DESKTOP_TEMPLATES \"${CMAKE_CURRENT_SOURCE_DIR}/share/applications\")")
install(CODE [[
set(VESK_EXEC "${CMAKE_INSTALL_PREFIX}/bin/Vesk")
# A path that would need quoting in an Exec line: the bare name, found on PATH.
if(VESK_EXEC MATCHES "[^A-Za-z0-9_./+,:@-]")
  message(WARNING "The install prefix holds characters an Exec line would quote: the desktop entries start Vesk from PATH")
  set(VESK_EXEC Vesk)
endif()
set(_dest "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications")
file(MAKE_DIRECTORY "${_dest}")
set(_entries "dev.claude-vesk.Vesk.desktop|vesk.desktop.in|tromble|Tromble|tromble")
# edition, its name, its link scheme
foreach(_row IN ITEMS "tromble|Tromble|tromble" "ostrilla|Ostrilla|quindle" "tavlin|Tavlin|tavlin")
  string(REGEX MATCH "^[a-z]+" _edition "${_row}")
  list(APPEND _entries "vesk-${_edition}.desktop|vesk-edition.desktop.in|${_row}")
endforeach()
foreach(_entry IN LISTS _entries)
  string(REPLACE "|" ";" _entry "${_entry}")
  list(GET _entry 0 _name)
  list(GET _entry 1 _template)
  list(GET _entry 2 VESK_EDITION)
  list(GET _entry 3 VESK_EDITION_NAME)
  list(GET _entry 4 VESK_EDITION_SCHEME)
  message(STATUS "Installing: ${_dest}/${_name}")
  configure_file("${VESK_DESKTOP_TEMPLATES}/${_template}" "${_dest}/${_name}" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/share/applications/${_name}")
endforeach()
]])

# --- the Debian package ------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VENDOR Dunmarra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Team chat with an assistant and a team of agents, beside Claude")
# Lines of at most 80 characters, as Debian's description asks.
set(CPACK_PACKAGE_DESCRIPTION "Vesk lives in the tray and as a floating dock: it runs a team of agents
on schedules through an outside engine program, keeps a team chat between
you, your assistant and the agents, and helps you work with the Claude
desktop app. The engine is not part of this package.
vesk-maps answers place searches and travel times as JSON.")
# The install rules run with the final prefix (/usr) under a staging DESTDIR, so the
# desktop entries name /usr/bin/Vesk, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The programs without their debugging sections, as a Debian package ships them.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vesk developers <feedback@quindle.example>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quindle.example/")
# The libraries the programs link, as Debian's package names (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries the program opens on first use rather than links (base/OnUse.h: the
# LibraryOnUse declarations name each one's package); the modules in lib/vesk are
# linked and go through dpkg-shlibdeps with the programs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libssl3, libpocketsphinx3")
# What the program loads or starts without linking it: plugins, programs, data.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6positioning6-plugins, flite, pocketsphinx-en-us, espeak-ng, ffmpeg, maim, xdg-utils, at-spi2-core, fonts-noto-color-emoji, breeze-icon-theme | adwaita-icon-theme")
# No ldconfig trigger: see the script.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/DebWithoutLdconfig.cmake)
include(CPack)
