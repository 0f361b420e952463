# The addresses of whoever publishes Vorlin, gathered here and nowhere else: the Debian package
# (Homepage, Maintainer), the copyright file, the AppStream metainfo, the Options window's
# "Email Us" and "Visit Website" and the update check all take them from these variables.
#
# The values below are PLACEHOLDERS: nobody answers at them. Whoever publishes Vorlin sets their
# own, here or on the cmake command line, e.g.
#   cmake -DVORLIN_UPDATE_VERSION_FILE=https://example.org/vorlin/versionfiles/vorlin.txt ...
# While an update address is still its placeholder, the update check asks no server and says
# "No update address is set".
set(VORLIN_PLACEHOLDER_HOMEPAGE "https://github.com/vorlin/vorlin")
set(VORLIN_PLACEHOLDER_SUPPORT_EMAIL "vorlin@users.noreply.github.com")
set(VORLIN_PLACEHOLDER_UPDATE_VERSION_FILE "https://vorlin.github.io/versionfiles/vorlin.txt")
set(VORLIN_PLACEHOLDER_UPDATE_DOWNLOAD "https://github.com/vorlin/vorlin/releases/latest/download/")
set(VORLIN_PLACEHOLDER_SCREENSHOT
  "https://raw.githubusercontent.com/vorlin/vorlin/main/data/screenshots/main-window.png")

set(VORLIN_HOMEPAGE "${VORLIN_PLACEHOLDER_HOMEPAGE}" CACHE STRING
  "Vorlin's web page: package Homepage, metainfo, copyright Source, Visit Website")
set(VORLIN_SUPPORT_EMAIL "${VORLIN_PLACEHOLDER_SUPPORT_EMAIL}" CACHE STRING
  "Mail address of the package's maintainer and of Email Us")
set(VORLIN_UPDATE_VERSION_FILE "${VORLIN_PLACEHOLDER_UPDATE_VERSION_FILE}" CACHE STRING
  "Address of the version file the update check reads")
set(VORLIN_UPDATE_DOWNLOAD "${VORLIN_PLACEHOLDER_UPDATE_DOWNLOAD}" CACHE STRING
  "Folder address the update check downloads the installer named in the version file from")
set(VORLIN_SCREENSHOT "${VORLIN_PLACEHOLDER_SCREENSHOT}" CACHE STRING
  "Address of the main window's screenshot in the metainfo")

set(VORLIN_PACKAGE_MAINTAINER "The Vorlin developers <${VORLIN_SUPPORT_EMAIL}>")

# The addresses still at their placeholder, blank-separated, for the program to recognise.
set(VORLIN_PLACEHOLDER_ADDRESSES "")
foreach(name HOMEPAGE SUPPORT_EMAIL UPDATE_VERSION_FILE UPDATE_DOWNLOAD SCREENSHOT)
  if(VORLIN_${name} STREQUAL VORLIN_PLACEHOLDER_${name})
    string(APPEND VORLIN_PLACEHOLDER_ADDRESSES " ${VORLIN_${name}}")
  endif()
endforeach()
string(STRIP "${VORLIN_PLACEHOLDER_ADDRESSES}" VORLIN_PLACEHOLDER_ADDRESSES)

# What the program is told (src/platform/publisher.cpp).
set(VORLIN_PUBLISHER_DEFINITIONS
  VORLIN_HOMEPAGE="${VORLIN_HOMEPAGE}"
  VORLIN_SUPPORT_EMAIL="${VORLIN_SUPPORT_EMAIL}"
  VORLIN_UPDATE_VERSION_FILE="${VORLIN_UPDATE_VERSION_FILE}"
  VORLIN_UPDATE_DOWNLOAD="${VORLIN_UPDATE_DOWNLOAD}"
  VORLIN_PLACEHOLDER_ADDRESSES="${VORLIN_PLACEHOLDER_ADDRESSES}")
