# One static library per layer. A layer links only the layers before it; the
# include check (tests/CMakeLists.txt, test "layer_includes") fails when a file
# includes a layer above its own or a Qt module its layer may not use.
#
# Build time matters (CI may have two cores), so every target shares one set of
# Qt module defines and therefore a handful of precompiled headers that are
# compiled once (cmake/pch/), and layer libraries and test programs are unity
# builds (brc_unity below).

# The compile flags (defines, include folders, options) of every Qt module the
# program uses, and no link: every target compiles with all of them, so a
# handful of precompiled headers fit all, while each layer links only the Qt
# modules it names (brc_add_layer's QT list). What a layer may include is
# checked on its includes (test "layer_includes").
set(BRC_QT_MODULES Core Gui Widgets Sql Network DBus PrintSupport Svg)
add_library(brc_qt INTERFACE)
foreach(_m IN LISTS BRC_QT_MODULES)
    target_compile_definitions(brc_qt INTERFACE $<TARGET_PROPERTY:Qt6::${_m},INTERFACE_COMPILE_DEFINITIONS>)
    target_include_directories(brc_qt SYSTEM INTERFACE $<TARGET_PROPERTY:Qt6::${_m},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_options(brc_qt INTERFACE $<TARGET_PROPERTY:Qt6::${_m},INTERFACE_COMPILE_OPTIONS>)
endforeach()

set(BRC_PCH_DIR "${CMAKE_SOURCE_DIR}/cmake/pch")
file(WRITE "${CMAKE_BINARY_DIR}/pch_host.cpp" "// precompiled header host\n")

# brc_pch_host(<target> <header> <links...>): a library that only compiles a
# precompiled header, for others to reuse.
function(brc_pch_host target header)
    add_library(${target} STATIC "${CMAKE_BINARY_DIR}/pch_host.cpp")
    target_link_libraries(${target} PUBLIC ${ARGN})
    target_include_directories(${target} PRIVATE "${BRC_PCH_DIR}")
    target_precompile_headers(${target} PRIVATE "${BRC_PCH_DIR}/${header}")
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

brc_pch_host(brc_pch_core BrcPchCore.h brc_qt)
brc_pch_host(brc_pch_widgets BrcPchWidgets.h brc_qt)

# brc_use_pch(<target> core|widgets|test|test_widgets): reuse a shared
# precompiled header; the target's moc collection file goes without (it is
# empty when the sources include their .moc files).
function(brc_use_pch target kind)
    target_precompile_headers(${target} REUSE_FROM brc_pch_${kind})
    get_target_property(_bin ${target} BINARY_DIR)
    set(_mocs "${_bin}/${target}_autogen/mocs_compilation.cpp")
    set_source_files_properties("${_mocs}" TARGET_DIRECTORY ${target} PROPERTIES
        SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# brc_unity(<target>): with BRC_UNITY_BUILD, the target's sources are compiled
# in batches, one compiler process per BRC_UNITY_BATCH_SIZE files. Loading the
# precompiled header and instantiating the same templates is then paid once per
# batch instead of once per file. Names local to a file (anonymous namespaces,
# static functions, file-scope constants, macros) must therefore be unique
# within a target: the test "unity_names" names any that are not, whichever
# batches the files fall into today.
function(brc_unity target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${BRC_UNITY_BUILD}
        UNITY_BUILD_BATCH_SIZE ${BRC_UNITY_BATCH_SIZE})
    if(BRC_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A batch includes its sources, so GCC takes each for a header and warns
        # of every lambda that captures a type of the source's anonymous namespace.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    set_property(GLOBAL APPEND PROPERTY BRC_UNITY_TARGETS ${target})
endfunction()

# brc_write_unity_list(<file>): the sources each unity target batches, one line
# per target, for the test "unity_names" (cmake/BrcCheckUnityNames.cmake).
function(brc_write_unity_list file)
    get_property(_targets GLOBAL PROPERTY BRC_UNITY_TARGETS)
    set(_text "")
    foreach(_t IN LISTS _targets)
        get_target_property(_srcs ${_t} SOURCES)
        get_target_property(_dir ${_t} SOURCE_DIR)
        set(_line "${_t}")
        foreach(_s IN LISTS _srcs)
            if(NOT _s MATCHES "\\.cpp$")
                continue()
            endif()
            get_source_file_property(_skip "${_s}" TARGET_DIRECTORY ${_t} SKIP_UNITY_BUILD_INCLUSION)
            get_source_file_property(_gen "${_s}" TARGET_DIRECTORY ${_t} GENERATED)
            if(_skip OR _gen)
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH _s BASE_DIRECTORY "${_dir}")
            string(APPEND _line "|${_s}")
        endforeach()
        string(APPEND _text "${_line}\n")
    endforeach()
    file(WRITE "${file}" "${_text}")
endfunction()

# brc_record_layer_rules(<name> <deps...> QT <modules...>): what a layer's files may
# include (itself and everything below it) for the include check.
function(brc_record_layer_rules name)
    cmake_parse_arguments(L "" "" "QT;DEPS" ${ARGN})
    string(REPLACE "/" "_" tname "${name}")
    set(allowed ${name})
    foreach(d IN LISTS L_DEPS)
        string(REPLACE "/" "_" dn "${d}")
        get_property(_a GLOBAL PROPERTY BRC_LAYER_ALLOWED_${dn})
        list(APPEND allowed ${_a})
    endforeach()
    list(REMOVE_DUPLICATES allowed)
    set_property(GLOBAL PROPERTY BRC_LAYER_ALLOWED_${tname} ${allowed})
    string(REPLACE ";" "," _a "${allowed}")
    string(REPLACE ";" "," _q "${L_QT}")
    set_property(GLOBAL APPEND PROPERTY BRC_LAYER_RULES "${name}|${_a}|${_q}")
endfunction()

# brc_add_layer(<name> QT <modules...> DEPS <layers...> [LIBS <extra libs...>])
# Sources: every .cpp/.h under src/<name>, except the folders named in EXCLUDE.
function(brc_add_layer name)
    cmake_parse_arguments(L "" "" "QT;DEPS;LIBS;EXCLUDE" ${ARGN})
    set(dir "${CMAKE_SOURCE_DIR}/src/${name}")
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    foreach(ex IN LISTS L_EXCLUDE)
        list(FILTER srcs EXCLUDE REGEX "^${dir}/${ex}/")
    endforeach()
    string(REPLACE "/" "_" tname "${name}")
    set(target "brc_${tname}")
    if(NOT srcs)
        # A layer folder without sources yet still yields a target, so the
        # layers above it can link it.
        set(srcs "${CMAKE_BINARY_DIR}/empty_${tname}.cpp")
        file(WRITE "${srcs}" "// empty layer\n")
    endif()
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    set(qtlibs)
    foreach(m IN LISTS L_QT)
        list(APPEND qtlibs Qt6::${m})
    endforeach()
    # A layer whose folder does not exist yet is skipped together with its
    # own links, so a higher layer can land before the one under it.
    set(deplibs)
    foreach(d IN LISTS L_DEPS)
        string(REPLACE "/" "_" dn "${d}")
        if(TARGET brc_${dn})
            list(APPEND deplibs brc_${dn})
        else()
            get_property(_fallback GLOBAL PROPERTY BRC_LAYER_DEPS_${dn})
            list(APPEND deplibs ${_fallback})
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY BRC_LAYER_DEPS_${tname} ${deplibs})
    target_link_libraries(${target} PUBLIC ${deplibs} brc_qt ${qtlibs} ${L_LIBS})
    if("Widgets" IN_LIST L_QT)
        brc_use_pch(${target} widgets)
        set_property(GLOBAL PROPERTY BRC_LAYER_WIDGETS_${tname} ON)
    else()
        brc_use_pch(${target} core)
    endif()
    brc_unity(${target})
    brc_record_layer_rules(${name} DEPS ${L_DEPS} QT ${L_QT})
    set_property(GLOBAL APPEND PROPERTY BRC_LAYERS ${name})
    set_property(GLOBAL PROPERTY BRC_LAYER_QT_${tname} ${L_QT})
endfunction()

# A layer not built yet: layers above it link what it would have linked.
function(brc_note_absent_layer name)
    cmake_parse_arguments(L "" "" "QT;DEPS;LIBS;EXCLUDE" ${ARGN})
    string(REPLACE "/" "_" tname "${name}")
    set(deplibs)
    foreach(d IN LISTS L_DEPS)
        string(REPLACE "/" "_" dn "${d}")
        if(TARGET brc_${dn})
            list(APPEND deplibs brc_${dn})
        else()
            get_property(_fallback GLOBAL PROPERTY BRC_LAYER_DEPS_${dn})
            list(APPEND deplibs ${_fallback})
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY BRC_LAYER_DEPS_${tname} ${deplibs})
    brc_record_layer_rules(${name} DEPS ${L_DEPS} QT ${L_QT})
endfunction()

# brc_layers_included_by(<source> <out>): the layer libraries whose headers
# <source> includes ("model/map/TMindMap.h" -> brc_model). Linking them links the
# layers below them too, and nothing above.
function(brc_layers_included_by src out)
    get_property(_layers GLOBAL PROPERTY BRC_LAYERS)
    # Longest names first, so "kz/widgets" wins over "kz".
    list(SORT _layers COMPARE STRING ORDER DESCENDING)
    file(STRINGS "${src}" _incs REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
    set(_libs)
    foreach(_inc IN LISTS _incs)
        string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" _path "${_inc}")
        foreach(_l IN LISTS _layers)
            string(LENGTH "${_l}/" _n)
            string(SUBSTRING "${_path}" 0 ${_n} _head)
            if(_head STREQUAL "${_l}/")
                string(REPLACE "/" "_" _t "${_l}")
                list(APPEND _libs brc_${_t})
                break()
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES _libs)
    set(${out} ${_libs} PARENT_SCOPE)
endfunction()
