# One way to declare a library and one way to declare a test, so every folder looks alike.

# Every target of the project, the helpers' and the hand-written executables alike, is compiled
# with the same warnings; set at directory scope so a target added later cannot miss them.
# Warnings stop the build only with SHOPDESK_WERROR (scripts/build turns it on under CI), so a
# developer trying something out is not held up by an unused variable.
option(SHOPDESK_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
if(SHOPDESK_WERROR)
    add_compile_options(-Werror)
endif()

# A second build with AddressSanitizer and UndefinedBehaviorSanitizer; any undefined behaviour
# ends the program, so a test cannot pass over it.
option(SHOPDESK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(SHOPDESK_SANITIZE)
    set(sanitize -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options(${sanitize})
    add_link_options(${sanitize})
endif()

# shop_library(NAME SOURCES a.cpp a.h ... [DEPS targets...] [RESOURCES x.qrc])
function(shop_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;RESOURCES" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES} ${ARG_RESOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# shop_test(NAME SOURCES tst_x.cpp [DEPS targets...] [TIMEOUT seconds])
# Every test runs headless, with its own runtime folder, and cannot hang CI.
function(shop_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test shop_testsupport ${ARG_DEPS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set(runtime ${CMAKE_BINARY_DIR}/test-runtime/${name})
    file(MAKE_DIRECTORY ${runtime})
    file(CHMOD ${runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${runtime};SHOPDESK_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()
