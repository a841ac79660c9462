# Installing and packaging: `cmake --install build --prefix P` lays out P/bin/tpedit, the window
# and PNG modules in P/lib/tpedit/ (where tpedit looks for them from its own folder), the manual page, the
# desktop entry with its icon and the README; `cpack -G DEB` in the build folder makes the Debian
# package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Debian wants compressed manual pages and changelogs without timestamps in them.
set(TPEDIT_DIST ${PROJECT_SOURCE_DIR}/dist)
foreach(page tpedit.1 changelog)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/dist/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/dist
    COMMAND gzip -9nc ${TPEDIT_DIST}/${page} > ${PROJECT_BINARY_DIR}/dist/${page}.gz
    DEPENDS ${TPEDIT_DIST}/${page} VERBATIM)
endforeach()
# The desktop icon is the sample title page, drawn by tpedit's own PNG export on a square.
add_executable(tpedit_icon ${TPEDIT_DIST}/icon.cpp)
target_link_libraries(tpedit_icon PRIVATE tppng)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/dist/tpedit.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/dist
  COMMAND tpedit_icon ${PROJECT_SOURCE_DIR}/samples/DEMO.NFO ${PROJECT_BINARY_DIR}/dist/tpedit.png
  DEPENDS tpedit_icon ${PROJECT_SOURCE_DIR}/samples/DEMO.NFO VERBATIM)
add_custom_target(tpedit_dist ALL DEPENDS ${PROJECT_BINARY_DIR}/dist/tpedit.1.gz
  ${PROJECT_BINARY_DIR}/dist/changelog.gz ${PROJECT_BINARY_DIR}/dist/tpedit.png)

install(TARGETS tpedit RUNTIME DESTINATION bin)
install(TARGETS tpedit_window tpedit_png LIBRARY DESTINATION lib/tpedit)
install(FILES ${PROJECT_BINARY_DIR}/dist/tpedit.1.gz DESTINATION share/man/man1)
install(FILES ${TPEDIT_DIST}/tpedit.desktop DESTINATION share/applications)
install(FILES ${PROJECT_BINARY_DIR}/dist/tpedit.png DESTINATION share/pixmaps)
install(FILES README.md ${TPEDIT_DIST}/copyright ${PROJECT_BINARY_DIR}/dist/changelog.gz
  DESTINATION share/doc/tpedit)

set(CPACK_PACKAGE_NAME tpedit)
set(CPACK_PACKAGE_VENDOR "the tpedit developers")
set(CPACK_PACKAGE_CONTACT "tpedit developers <tpedit@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen editor for the title page of Corvanet .NFO files")
set(CPACK_PACKAGE_DESCRIPTION "A Corvanet database file begins with a title page of 18 rows by 34 PC text-mode
cells. tpedit edits it with character and attribute palettes, blocks, frames,
blink, undo and mouse painting, in the terminal or, with --window, in a window
with the VGA font, colours and the exact PC keyboard.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from what the program and the modules link; the font is read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-pc")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The modules are private to tpedit: nothing for ldconfig.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_LDCONFIG OFF)
include(CPack)
