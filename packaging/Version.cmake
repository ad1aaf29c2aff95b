# The package's version grows with every commit, so that apt takes a newer build for an upgrade:
# <project version>+git<day of the last commit>.<number of commits>. The program's own version
# stays the project's. Without a history (a source tarball) the day of the build stands in.
find_package(Git QUIET)
set(ORVINTA_RELEASE_DATE "")
set(ORVINTA_COMMITS 0)
set(ORVINTA_GIT_DIR "")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%cd --date=format:%Y-%m-%d
                  OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed)
    set(ORVINTA_RELEASE_DATE ${date})
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} rev-list --count --first-parent HEAD
                    OUTPUT_VARIABLE ORVINTA_COMMITS OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} rev-parse --absolute-git-dir
                    OUTPUT_VARIABLE ORVINTA_GIT_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
    # A new commit configures again, so the version and the changelog follow it.
    foreach(f HEAD logs/HEAD)
      if(EXISTS ${ORVINTA_GIT_DIR}/${f})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORVINTA_GIT_DIR}/${f})
      endif()
    endforeach()
  endif()
endif()
if(ORVINTA_RELEASE_DATE STREQUAL "")
  string(TIMESTAMP ORVINTA_RELEASE_DATE "%Y-%m-%d" UTC)
endif()
string(REPLACE "-" "" day ${ORVINTA_RELEASE_DATE})
set(ORVINTA_PACKAGE_VERSION ${PROJECT_VERSION}+git${day}.${ORVINTA_COMMITS})
