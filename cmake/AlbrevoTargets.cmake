# One library target per source folder: every .cpp and .h in the folder belongs to it, except the files
# named after EXCLUDE (an executable's main, a path relative to the folder). With RECURSE, the files of
# its sub-folders belong to it too (the windows keep controls, dialogs, panes and frame apart in one
# target).
function(albrevo_library name)
    cmake_parse_arguments(ARG "RECURSE" "" "DEPENDS;EXCLUDE" ${ARGN})
    set(glob GLOB)
    if(ARG_RECURSE)
        set(glob GLOB_RECURSE)
    endif()
    file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(excluded ${ARG_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    endforeach()
    file(${glob} headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${sources} ${headers})
    target_link_libraries(${name} PUBLIC albrevo_flags ${ARG_DEPENDS})
endfunction()

# Writes DIR/app/version.h with the version text given.
function(albrevo_version_header dir version)
    set(ALBREVO_VERSION_TEXT ${version})
    configure_file(${CMAKE_SOURCE_DIR}/cmake/version.h.in ${dir}/app/version.h @ONLY)
endfunction()
