# changelog.gz from the project's history: one entry per commit on the main line, with the
# version a package built from that commit carries, signed by the package's maintainer.
# Needs Version.cmake first; without a history, one entry for this build.
set(entries "")
if(ORVINTA_GIT_DIR)
  # Fields end in 0x1F, commits in 0x1E; the subject comes wrapped and indented as Debian's.
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log --first-parent --date=format:%Y%m%d
                          "--format=%cd%x1f%ct%x1f%w(78,4,4)%s%w(0,0,0)%x1e"
                  OUTPUT_VARIABLE log)
  string(ASCII 30 RS)
  string(ASCII 31 US)
  # CMake lists split at ';': the subjects' own are kept aside as 0x1D.
  string(ASCII 29 GS)
  string(REPLACE ";" "${GS}" log "${log}")
  string(REPLACE "${RS}\n" ";" log "${log}")
  string(REPLACE "${RS}" ";" log "${log}")
  set(number ${ORVINTA_COMMITS})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  foreach(commit IN LISTS log)
    if(commit STREQUAL "")
      continue()
    endif()
    string(REGEX MATCH "^([0-9]+)${US}([^${US}]*)${US}    (.*)$" matched "${commit}")
    set(subject "${CMAKE_MATCH_3}")
    # Each entry older than the one above it, even for commits of one second (a rebase).
    set(seconds ${CMAKE_MATCH_2})
    if(DEFINED newer AND NOT seconds LESS newer)
      math(EXPR seconds "${newer} - 1")
    endif()
    set(newer ${seconds})
    set(ENV{SOURCE_DATE_EPOCH} ${seconds})
    string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    set(day ${CMAKE_MATCH_1})
    string(STRIP "${subject}" subject)
    string(REPLACE "${GS}" ";" subject "${subject}")
    string(APPEND entries "orvinta (${PROJECT_VERSION}+git${day}.${number}) unstable; urgency=medium\n\n"
           "  * ${subject}\n\n -- ${ORVINTA_MAINTAINER}  ${date}\n\n")
    math(EXPR number "${number} - 1")
  endforeach()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
if(entries STREQUAL "")
  string(TIMESTAMP now "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(entries "orvinta (${ORVINTA_PACKAGE_VERSION}) unstable; urgency=medium\n\n  * Built from a source tree without history.\n\n -- ${ORVINTA_MAINTAINER}  ${now}\n\n")
endif()
string(REGEX REPLACE "\n\n$" "\n" entries "${entries}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/changelog "${entries}")
execute_process(COMMAND gzip -9nc INPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/changelog
                OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
