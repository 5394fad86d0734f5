# What cpack makes of an install: a Debian package on Linux (cpack -G DEB),
# a zip of the programs and their documents from a Windows build
# (cpack -G ZIP). The packages go to packages/ in the build folder.
set(CPACK_PACKAGE_NAME relquery)
set(CPACK_PACKAGE_VENDOR "the relquery authors")
set(CPACK_PACKAGE_CONTACT "the relquery authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "evaluate relational-algebra queries over tables in a file")
set(CPACK_PACKAGE_DESCRIPTION
    "relquery reads a file that holds a query and named tables, and writes the tables and the table the query evaluates to. relquery-explain shows every step of a query and why it failed, as text or as an HTML page, and says the query in SQL.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_STRIP_FILES ON)

# Debian: relquery_VERSION_ARCH.deb, its library needs worked out by
# dpkg-shlibdeps (Debian's dpkg-dev).
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "relquery-${PROJECT_VERSION}-windows-x86_64")
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
