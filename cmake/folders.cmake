set(VL_LIBRARIES "" CACHE INTERNAL "")

# vl_folder_library(name dir): a static library vl_<name> of the .cpp files
# directly inside <dir> (not its subfolders). Skipped while the folder is empty.
function(vl_folder_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/program_main\\.cpp$")
  if(NOT sources)
    return()
  endif()
  add_library(vl_${name} STATIC ${sources})
  target_include_directories(vl_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  set(VL_LIBRARIES ${VL_LIBRARIES} vl_${name} CACHE INTERNAL "")
endfunction()
