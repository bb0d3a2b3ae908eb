# Shared settings of every target of the system.
function(jxc_target_settings target)
    target_compile_definitions(${target} PRIVATE QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS
                              )
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor
                           -Wsuggest-override)
    if(JXC_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(JXC_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                               -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                               -g1)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# Two precompiled headers, each built once and reused by the targets of its kind: a copy per
# target cost about 300 MB each in the sanitizer build. The logic's has no widget header in it, so
# that a logic file reaching for one does not build.
function(jxc_precompiled_header target windows)
    if(target STREQUAL "jxc_platform")
        target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
    elseif(target STREQUAL "jxc_platform_windows")
        target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch_windows.h)
    elseif(windows)
        target_precompile_headers(${target} REUSE_FROM jxc_platform_windows)
    else()
        target_precompile_headers(${target} REUSE_FROM jxc_platform)
    endif()
endfunction()

# jxc_library(name [WINDOWS] DEPS ... [SOURCES ...]): one library, its sources globbed from the
# folder unless given. WINDOWS: a window library (it may link Qt Widgets).
function(jxc_library name)
    cmake_parse_arguments(ARG "WINDOWS" "" "DEPS;SOURCES" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    jxc_precompiled_header(${name} "${ARG_WINDOWS}")
    jxc_target_settings(${name})
endfunction()

# jxc_split_library(name DEPS ... WINDOW_DEPS ... [EXCLUDE files...]): a folder's two libraries,
# its logic (name: every source outside windows/) and its windows (name_windows: the sources in
# windows/, above the logic and WINDOW_DEPS).
function(jxc_split_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;WINDOW_DEPS;EXCLUDE" ${ARGN})
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB_RECURSE windows CONFIGURE_DEPENDS ${dir}/windows/*.cpp ${dir}/windows/*.h)
    file(GLOB_RECURSE logic CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(REMOVE_ITEM logic ${windows})
    list(REMOVE_ITEM windows ${ARG_EXCLUDE})
    jxc_library(${name} SOURCES ${logic} DEPS ${ARG_DEPS})
    jxc_library(${name}_windows WINDOWS SOURCES ${windows} DEPS ${name} ${ARG_WINDOW_DEPS})
endfunction()

# jxc_test(name [WINDOWS] [DIR dir] SOURCES... DEPS ...): one GoogleTest executable, discovered by
# CTest, its sources globbed from tests/<dir> (default: the name without "test_"). A logic test
# runs on a QCoreApplication, a WINDOWS one on a QApplication.
function(jxc_test name)
    cmake_parse_arguments(ARG "WINDOWS" "DIR" "DEPS;SOURCES;EXCLUDE" ${ARGN})
    if(NOT ARG_DIR)
        string(REPLACE "test_" "" ARG_DIR ${name})
    endif()
    if(NOT ARG_SOURCES)
        file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp
             ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.h)
        if(ARG_EXCLUDE)
            list(FILTER ARG_SOURCES EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ARG_EXCLUDE}")
        endif()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(ARG_WINDOWS)
        target_link_libraries(${name} PRIVATE ${ARG_DEPS} jxc_testmain_windows GTest::gtest)
    else()
        target_link_libraries(${name} PRIVATE ${ARG_DEPS} jxc_testmain GTest::gtest)
    endif()
    jxc_precompiled_header(${name} "${ARG_WINDOWS}")
    jxc_target_settings(${name})
    add_dependencies(${name} jxc_runtime_files)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;LANG=C.UTF-8;ASAN_OPTIONS=detect_leaks=0")
endfunction()

# A business folder's two libraries: the logic above dep, the windows above the logic and
# window_dep.
function(jxc_area_library name dep window_dep)
    jxc_split_library(${name} DEPS ${dep} WINDOW_DEPS ${window_dep})
endfunction()
