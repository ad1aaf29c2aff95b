# Debian's hardening flags (dpkg-buildflags with every hardening feature) for the whole build
# where the tool is found, so that what `make package` ships is hardened. Debug information and
# the optimisation level stay the build type's; the file prefix map differs per checkout and
# would only cost the compiler cache.
option(ORVINTA_HARDENING "Build with dpkg-buildflags' hardening flags" ON)
find_program(ORVINTA_DPKG_BUILDFLAGS dpkg-buildflags)
if(ORVINTA_HARDENING AND ORVINTA_DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${ORVINTA_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*)$")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
endif()
