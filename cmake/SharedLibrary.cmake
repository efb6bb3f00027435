# shop_shared_library(NAME SOURCES a.cpp a.h ... [DEPS targets...] [RESOURCES x.qrc])
# A library that the program and the module of its windows both link: as a shared library it is
# one copy in the process, its globals set up once, whoever loads it first. It is built into the
# program folder, where the programs and the module find it (shop_program_folder_rpath).
function(shop_shared_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;RESOURCES" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES} ${ARG_RESOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    # No export macro is used (every symbol is visible), and without the define its objects are
    # the ones a static build compiles, so the compiler cache serves both.
    set_target_properties(${name} PROPERTIES
        DEFINE_SYMBOL ""
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    # A symbol left undefined is an error of the link, not of the first call at run time.
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
    shop_program_folder_rpath(${name})
endfunction()

# shop_program_folder_rpath(targets...): the targets find the shared libraries of the program
# folder beside themselves, so a copy of build/bin runs where it is put; the build folder's own
# path stays on the list for a program linked or copied elsewhere (the tests, the benchmarks).
function(shop_program_folder_rpath)
    foreach(target ${ARGN})
        set_property(TARGET ${target} APPEND PROPERTY BUILD_RPATH "\$ORIGIN")
    endforeach()
endfunction()
