# Installing and packing.
#
# `cmake --install <build> --prefix <dir>` puts Vesk and vesk-maps in <dir>/bin and
# what the program ships in <dir>/share/vesk, where AppInfo::resourcesFolder() finds it
# from the program's own place; the desktop entries, the icon and the AppStream file go
# where a Linux desktop looks for them. The folders are fixed, not GNUInstallDirs':
# the program looks for its files one folder up from its own.
# `cpack -G DEB` in the build folder packs the same install under /usr.

install(TARGETS Vesk vesk-maps RUNTIME DESTINATION bin)
install(DIRECTORY share/vesk/ DESTINATION share/vesk)
install(FILES share/vesk/vesk.svg DESTINATION share/icons/hicolor/scalable/apps)
# The tray's icon by name, which a StatusNotifierItem host recolours for its panel.
install(FILES share/vesk/vesk-symbolic.svg DESTINATION share/icons/hicolor/symbolic/apps)
# vesk-maps is GPL-3 (its own notice, maps/LICENSE).
install(FILES maps/LICENSE DESTINATION share/doc/vesk RENAME vesk-maps-LICENSE)

# The release named in the AppStream file: this version, dated by the build (or by
# SOURCE_DATE_EPOCH, which string(TIMESTAMP) honours).
string(TIMESTAMP VESK_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(share/metainfo/dev.claude-vesk.Vesk.metainfo.xml.in
               ${CMAKE_CURRENT_BINARY_DIR}/install/dev.claude-vesk.Vesk.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/install/dev.claude-vesk.Vesk.metainfo.xml DESTINATION share/metainfo)

# The desktop entries start the program by its installed path, known only when
# installing: written then, from the templates in share/applications. One for the
# program, one per edition for its link scheme, in the same form as the entry the
# program writes for the user at start (vesk-<edition>.desktop).
install(CODE "set(VESK_DESKTOP_TEMPLATES \"${CMAKE_CURRENT_SOURCE_DIR}/share/applications\")
set(VESK_DESKTOP_STAGE \"${CMAKE_CURRENT_BINARY_DIR}/install/applications\")")
install(CODE [[
set(VESK_EXEC "${CMAKE_INSTALL_PREFIX}/bin/Vesk")
# A path that would need quoting in an Exec line: the bare name, found on PATH.
if(VESK_EXEC MATCHES "[^A-Za-z0-9_./+,:@-]")
  message(WARNING "The install prefix holds characters an Exec line would quote: the desktop entries start Vesk from PATH")
  set(VESK_EXEC Vesk)
endif()
file(REMOVE_RECURSE "${VESK_DESKTOP_STAGE}")
configure_file("${VESK_DESKTOP_TEMPLATES}/vesk.desktop.in" "${VESK_DESKTOP_STAGE}/dev.claude-vesk.Vesk.desktop" @ONLY)
# edition, its name, its link scheme
foreach(row IN ITEMS "tromble|Tromble|tromble" "ostrilla|Ostrilla|quindle" "tavlin|Tavlin|tavlin")
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 VESK_EDITION)
  list(GET row 1 VESK_EDITION_NAME)
  list(GET row 2 VESK_EDITION_SCHEME)
  configure_file("${VESK_DESKTOP_TEMPLATES}/vesk-edition.desktop.in" "${VESK_DESKTOP_STAGE}/vesk-${VESK_EDITION}.desktop" @ONLY)
endforeach()
file(GLOB VESK_DESKTOP_FILES "${VESK_DESKTOP_STAGE}/*.desktop")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES ${VESK_DESKTOP_FILES})
]])

# --- the Debian package ------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VENDOR Dunmarra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Team chat with an assistant and a team of agents, beside Claude")
set(CPACK_PACKAGE_DESCRIPTION "Vesk lives in the tray and as a floating dock: it runs a team of agents on
schedules through an outside engine program, keeps a team chat between you, your
assistant and the agents, and helps you work with the Claude desktop app.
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
include(CPack)
