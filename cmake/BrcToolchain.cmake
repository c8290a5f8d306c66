# Compiler settings shared by every target: warnings, Qt defines, sanitizers,
# ccache and a fast linker when present.

find_program(BRC_CCACHE ccache)
# A build that starts from an empty cache every time (a new CI machine) only
# pays for ccache: hashing and storing every object costs a tenth of the
# compile.
option(BRC_USE_CCACHE "Compile through ccache when it is installed" ON)
if(BRC_CCACHE AND BRC_USE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    # Precompiled headers need the sloppiness settings to be cacheable. The
    # depend mode hashes the compiler's own dependency list instead of running
    # the preprocessor once more on every miss (a new machine misses always).
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
        "CCACHE_DEPEND=true"
        ${BRC_CCACHE})
endif()

include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" BRC_HAVE_LLD)
if(BRC_HAVE_LLD)
    add_link_options("-fuse-ld=lld")
endif()

add_compile_definitions(QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_USE_QSTRINGBUILDER
                        QT_DISABLE_DEPRECATED_BEFORE=0x060000)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
option(BRC_WERROR "Treat compiler warnings as errors (the test build sets it)" OFF)
if(BRC_WERROR)
    add_compile_options(-Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Qt's own headers trip this one with GCC 12.
    add_compile_options(-Wno-maybe-uninitialized)
endif()

if(BRC_SANITIZE)
    # The dynamic-type checks (vptr) are left out: at every member call and
    # downcast they cost a third of the compile time of this code and much of
    # the tests' run time, and a wrong downcast that reaches memory it does not
    # own still shows to AddressSanitizer.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(BRC_TSAN)
    if(BRC_SANITIZE)
        message(FATAL_ERROR "BRC_TSAN and BRC_SANITIZE exclude each other")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# Programs export their functions' names (-rdynamic), so that a report of an
# error names the functions of its call stack (KzFormatCallStack).
set(CMAKE_ENABLE_EXPORTS ON)
