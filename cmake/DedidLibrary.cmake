# dedid_library(NAME name SOURCES a.cpp ... [DEPENDS lib1 lib2 ...])
# One library of a source folder. Its headers are included from the project
# root ("platform/pcan/pcan.h"); it names the libraries whose headers it
# includes, and scripts/check-layers holds the includes to that list.
function(dedid_library)
  cmake_parse_arguments(L "" "NAME" "SOURCES;DEPENDS" ${ARGN})
  add_library(${L_NAME} ${L_SOURCES})
  target_include_directories(${L_NAME} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
  if(L_DEPENDS)
    target_link_libraries(${L_NAME} PUBLIC ${L_DEPENDS})
  endif()
endfunction()
