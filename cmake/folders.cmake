set(VL_LIBRARIES "" CACHE INTERNAL "")

# vl_folder_library(name dir [ONLY file...] [EXCEPT file...]): a static
# library vl_<name> of the .cpp files directly inside <dir> (not its
# subfolders), or only the named ones, or all but the named ones. Skipped
# while the folder is empty.
function(vl_folder_library name dir)
  cmake_parse_arguments(ARG "" "" "ONLY;EXCEPT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/program_main\\.cpp$")
  if(ARG_ONLY)
    set(kept "")
    foreach(file ${ARG_ONLY})
      list(APPEND kept ${CMAKE_SOURCE_DIR}/${dir}/${file})
    endforeach()
    set(sources ${kept})
  endif()
  foreach(file ${ARG_EXCEPT})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${dir}/${file})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(vl_${name} STATIC ${sources})
  target_include_directories(vl_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  set(VL_LIBRARIES ${VL_LIBRARIES} vl_${name} CACHE INTERNAL "")
endfunction()
