# Adds every direct subfolder of the current source folder that has a CMakeLists.txt.
function(add_subfolders_with_cmake)
  file(GLOB _areas LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  foreach(area IN LISTS _areas)
    if(IS_DIRECTORY "${area}" AND EXISTS "${area}/CMakeLists.txt")
      add_subdirectory("${area}")
    endif()
  endforeach()
endfunction()
