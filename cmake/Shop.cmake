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

# mold links the hundred test programs, each with several static libraries, in a fraction of the
# time of the system linker; it is used where it is installed (scripts/setup installs it).
find_program(SHOPDESK_MOLD mold)
if(SHOPDESK_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_link_options(-fuse-ld=mold)
endif()

# A second build with AddressSanitizer and UndefinedBehaviorSanitizer; any undefined behaviour
# ends the program, so a test cannot pass over it.
option(SHOPDESK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(SHOPDESK_SANITIZE)
    set(sanitize -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options(${sanitize})
    add_link_options(${sanitize})
endif()

# A symbol left undefined in a shared library is an error of its link, not of the first call at
# run time. Not so in clang's sanitizer and fuzz build: clang links the sanitizer runtimes and
# libFuzzer, which define the __asan_* and __sanitizer_cov_* symbols the instrumented objects
# call, into the executable alone, so a shared library can only leave them undefined. Any other
# symbol a library leaves undefined still fails that build, when an executable linking it links.
set(SHOPDESK_NO_UNDEFINED -Wl,--no-undefined)
if((SHOPDESK_SANITIZE OR SHOPDESK_FUZZ) AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(SHOPDESK_NO_UNDEFINED "")
endif()

# Parsing the Qt and standard headers is about half of every file's compile time, so GCC reads
# them from a precompiled header made once per build: one for the logic layers (Qt Core and Sql),
# one for windows, tests and programs (with Qt Widgets). A precompiled header only holds headers
# of Qt and of the standard library, never one of the project's, so a file still has to include
# what it uses: clang-tidy (scripts/tidy) sees every file without it. QtTest stays out, as its
# headers change with the modules a test links. Off for clang builds (the fuzz build).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    option(SHOPDESK_PCH "Share precompiled Qt and standard headers between targets" ON)
else()
    set(SHOPDESK_PCH OFF)
endif()
set(shop_pch_logic_headers
    <algorithm> <functional> <memory> <optional> <utility> <vector>
    <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject>
    <QRegularExpression> <QSet> <QString> <QStringList> <QVariant>
    <QSqlDatabase> <QSqlError> <QSqlQuery> <QSqlRecord>)
set(shop_pch_ui_headers ${shop_pch_logic_headers}
    <QAction> <QApplication> <QComboBox> <QDialog> <QHBoxLayout> <QHeaderView> <QKeyEvent>
    <QLabel> <QLineEdit> <QPushButton> <QTableView> <QVBoxLayout> <QWidget>)
if(SHOPDESK_PCH)
    set(pch_source ${CMAKE_BINARY_DIR}/shop_pch.cpp)
    file(CONFIGURE OUTPUT ${pch_source} CONTENT "")
    add_library(shop_pch_logic STATIC ${pch_source})
    target_link_libraries(shop_pch_logic PRIVATE Qt6::Core Qt6::Sql)
    target_precompile_headers(shop_pch_logic PRIVATE ${shop_pch_logic_headers})
    add_library(shop_pch_ui STATIC ${pch_source})
    target_link_libraries(shop_pch_ui PRIVATE Qt6::Widgets Qt6::Sql)
    target_precompile_headers(shop_pch_ui PRIVATE ${shop_pch_ui_headers})
    set_target_properties(shop_pch_logic shop_pch_ui PROPERTIES AUTOMOC OFF)
endif()

# shop_use_pch(TARGET [logic|ui]): the target's files start from the shared precompiled header
# of that layer; without one, a library whose name ends in _ui is a window layer, any other logic.
function(shop_use_pch target)
    set(layer ${ARGN})
    if(NOT layer)
        set(layer logic)
        if(target MATCHES "_ui$")
            set(layer ui)
        endif()
    endif()
    if(SHOPDESK_PCH)
        target_precompile_headers(${target} REUSE_FROM shop_pch_${layer})
    endif()
endfunction()

# shop_library(NAME SOURCES a.cpp a.h ... [DEPS targets...] [RESOURCES x.qrc])
function(shop_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;RESOURCES" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES} ${ARG_RESOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    shop_use_pch(${name})
endfunction()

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
    target_link_options(${name} PRIVATE ${SHOPDESK_NO_UNDEFINED})
    shop_program_folder_rpath(${name})
    shop_use_pch(${name})
endfunction()

# shop_program_folder_rpath(targets...): the targets find the shared libraries of the program
# folder beside themselves, so a copy of build/bin runs where it is put; the build folder's own
# path stays on the list for a program linked or copied elsewhere (the tests, the benchmarks).
function(shop_program_folder_rpath)
    foreach(target ${ARGN})
        set_property(TARGET ${target} APPEND PROPERTY BUILD_RPATH "\$ORIGIN")
    endforeach()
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
    shop_use_pch(${name} ui)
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
