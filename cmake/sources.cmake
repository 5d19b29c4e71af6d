# Collects the files matching the globs (relative to the source folder) into
# VAR; the build is configured again when a file appears or disappears. A
# glob that matches nothing stops the configuration: a moved or misspelt
# folder must not leave a library or a test suite out without a word.
function(hv_sources var)
  set(files)
  foreach(pattern IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${pattern})
    if(NOT found)
      message(FATAL_ERROR "hv_sources: no file matches ${pattern}")
    endif()
    list(APPEND files ${found})
  endforeach()
  list(SORT files)
  set(${var} ${files} PARENT_SCOPE)
endfunction()
