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

# One precompiled header, built with the platform library and reused by every other target: a copy
# per target cost about 300 MB each in the sanitizer build.
function(jxc_precompiled_header target)
    if(target STREQUAL "jxc_platform")
        target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
    else()
        target_precompile_headers(${target} REUSE_FROM jxc_platform)
    endif()
endfunction()

# jxc_library(name DIR dir DEPS ...): one library per folder, sources globbed from the folder.
function(jxc_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    jxc_precompiled_header(${name})
    jxc_target_settings(${name})
endfunction()

# jxc_test(name SOURCES... DEPS ...): one GoogleTest executable per folder, discovered by CTest.
function(jxc_test name)
    cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
    if(NOT ARG_SOURCES)
        string(REPLACE "test_" "" dir ${name})
        file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
             ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} jxc_testsupport GTest::gtest)
    jxc_precompiled_header(${name})
    jxc_target_settings(${name})
    add_dependencies(${name} jxc_runtime_files)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;LANG=C.UTF-8;ASAN_OPTIONS=detect_leaks=0")
endfunction()

# A business folder's library: a static library once the folder has sources, until then an
# interface target that passes its dependency on.
function(jxc_area_library name dep)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(srcs)
        jxc_library(${name} DEPS ${dep})
    else()
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${dep})
    endif()
endfunction()
