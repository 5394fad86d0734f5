# Runs the Windows programs of a cross build under Wine: the tests reach them
# through CMAKE_CROSSCOMPILING_EMULATOR. Every build tree keeps a Wine prefix
# of its own, which the test fixture "wine-prefix" sets up once before the
# other tests start, together with a Wine server that stays up until the
# last test is done. Wine needs no display for console programs and runs as
# any user, root included, as long as that user owns the prefix.
find_program(RELQUERY_WINE NAMES wine wine64 REQUIRED)
find_program(RELQUERY_WINESERVER NAMES wineserver REQUIRED)
set(RELQUERY_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
set(RELQUERY_WINE_ENVIRONMENT
  env
  "WINEPREFIX=${RELQUERY_WINE_PREFIX}"
  # Silent: no debug channels, no hints about a missing 32-bit Wine.
  WINEDEBUG=-all
  # No offers to download optional components, no desktop menu entries.
  WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d
  # Arguments reach the program as UTF-8, whatever the caller's locale.
  LC_ALL=C.UTF-8)
# Through a script that tries a run again when Wine failed to start it.
set(CMAKE_CROSSCOMPILING_EMULATOR ${RELQUERY_WINE_ENVIRONMENT} sh "${CMAKE_CURRENT_LIST_DIR}/wine_run.sh" "${RELQUERY_WINE}")
