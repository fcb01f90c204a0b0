# What `cmake --install` puts in place, and the Debian package that CPack
# makes of the same files (`cpack -G DEB` in the build directory): the three
# programs, the DOSBox helper, the manual pages and KONVA.DOC.  Tests and
# benchmarks are never installed.
include(GNUInstallDirs)

set(PACKAGE_NAME filecaddy)
set(PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PACKAGE_NAME})
set(PACKAGE_MAINTAINER "FILECADDY, KONVA and BLANKER maintainers <maintainers@users.noreply.c-seed-904e185b.example>"
    CACHE STRING "The Maintainer field of the Debian package")

install(TARGETS filecaddy konva blanker RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/dosexec-dosbox DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/doc/KONVA.DOC DESTINATION ${PACKAGE_DOC_DIR})

# Manual pages go compressed, without a name or time in the gzip header, so
# that the same page always gives the same bytes.
set(man_pages filecaddy.1 konva.1 blanker.1 dosexec-dosbox.1)
set(compressed_pages)
foreach(page ${man_pages})
  set(source ${CMAKE_SOURCE_DIR}/doc/${page})
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                     COMMAND gzip -9nc ${source} > ${compressed}
                     DEPENDS ${source})
  list(APPEND compressed_pages ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "DOS-era file manager, word-processor converter and batch-file editor")
# CPack puts the summary first and indents these lines; an empty line
# becomes the paragraph break of a Debian description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Three interactive text-mode utilities of the DOS era for Linux terminals,
working on DOS drives mapped to host directories: FILECADDY, a directory and
file manager with squeeze, unsqueeze and LBR libraries; KONVA, a converter
between WordStar, WordStar 2000, Sidekick, ASCII, Xywrite and Multimate, with
byte operations on whole files; BLANKER, a batch-file editor that makes lone
echo lines print an empty line.

FILECADDY and KONVA also work on host files from the shell.  The helper
dosexec-dosbox runs DOS programs in DOSBox for FILECADDY.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS dosbox)
set(CPACK_STRIP_FILES ON)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libncursesw6, libstdc++6, libtinfo6, libdeflate0")
endif()
include(CPack)
