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

# shop_test(NAME SOURCES tst_x.cpp [DEPS targets...] [TIMEOUT seconds] [WM])
# Every test runs headless, with its own runtime folder, and cannot hang CI. WM runs it instead
# under its own Xvfb display with openbox (scripts/wmrun), for what only a window manager does.
function(shop_test name)
    cmake_parse_arguments(ARG "WM" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test shop_testsupport ${ARG_DEPS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(runtime ${CMAKE_BINARY_DIR}/test-runtime/${name})
    file(MAKE_DIRECTORY ${runtime})
    file(CHMOD ${runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(environment "XDG_RUNTIME_DIR=${runtime};SHOPDESK_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
    if(ARG_WM)
        add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/wmrun $<TARGET_FILE:${name}>)
        set_tests_properties(${name} PROPERTIES LABELS wm)
    else()
        add_test(NAME ${name} COMMAND ${name})
        string(PREPEND environment "QT_QPA_PLATFORM=offscreen;")
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment}")
endfunction()

# shop_wm_test(NAME SOURCES ... [DEPS ...] [TIMEOUT seconds]): a test under a real window manager.
function(shop_wm_test name)
    shop_test(${name} WM ${ARGN})
endfunction()
