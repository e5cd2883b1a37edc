# `make package`: a Debian package that `apt-get install ./vexlo_*.deb` installs on
# Debian 12, pulling in ffmpeg and the Qt libraries the window's library links (the
# program itself links none).
set(VEXLO_MAINTAINER "Vexlo developers <dev@vexlo.invalid>")

# Debian wants a copyright file and a changelog beside every package's documentation.
set(doc ${CMAKE_BINARY_DIR}/package-doc)
file(WRITE ${doc}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: vexlo

Files: *
Copyright: 2026 the Vexlo developers
License: all-rights-reserved
 All rights reserved by the Vexlo developers.
")
string(TIMESTAMP VEXLO_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${doc}/changelog
"vexlo (${PROJECT_VERSION}) stable; urgency=medium

  * Release ${PROJECT_VERSION}.

 -- ${VEXLO_MAINTAINER}  ${VEXLO_PACKAGE_DATE}
")
add_custom_command(OUTPUT ${doc}/changelog.gz
  COMMAND gzip -9nc ${doc}/changelog > ${doc}/changelog.gz
  DEPENDS ${doc}/changelog VERBATIM)
add_custom_target(vexlo_package_doc ALL DEPENDS ${doc}/changelog.gz)
install(FILES ${doc}/copyright ${doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vexlo)
# The README and the documents it links to, where they keep their links.
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vexlo)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vexlo/docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexlo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VEXLO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert a video file into an MPEG transport stream")
set(CPACK_PACKAGE_DESCRIPTION
  "Vexlo turns one video file (AVI, MP4, MKV, ...) into an MPEG transport stream
at 2500 or 4000 kbit/s with ffmpeg, in a window or from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs a platform plugin, which libqt6gui6 does not bring.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vexlo.invalid/")
# Debian's directories are 0755 whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
