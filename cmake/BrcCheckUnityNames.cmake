cmake_minimum_required(VERSION 3.25)
# Checks that names local to a source file are unique within its target; run
# as a test: cmake -DLIST=<file> -P this file. LIST holds one line per target
# compiled in batches (brc_unity): "<target>|<source>|<source>|...".
#
# In a unity build several sources of a target become one compiler input, so
# two files that both define a file-local kUnit, a static helper Clamp() or a
# macro stop compiling as soon as they share a batch, or worse, one file's
# helper overload is silently chosen in the other. Which files share a batch
# changes whenever a file is added, so this check looks at every pair of files
# of a target, not only at today's batches.
#
# Looked at (clang-format's layout: file-scope code starts at column 0):
#   - names declared at the top level of an anonymous namespace;
#   - static and const/constexpr declarations at file scope;
#   - types and aliases defined at file scope (outside named namespaces);
#   - macros defined in a source file.
# Names of different kinds and overloads count alike: rename one of them. An
# alias (using X = ...; typedef) repeated with the same text is allowed.
file(STRINGS "${LIST}" _targets)
set(_errors 0)

# brc_local_names(<file> <out>): the file-local names of one source.
function(brc_local_names path out)
    file(READ "${path}" _text)
    # Lines as list items: protect the list separator and brackets first.
    string(REPLACE ";" "<SEMI>" _text "${_text}")
    string(REPLACE "[" "<LB>" _text "${_text}")
    string(REPLACE "]" "<RB>" _text "${_text}")
    string(REPLACE "\\\n" " " _text "${_text}")
    string(REPLACE "\n" ";" _lines "${_text}")
    set(_names)
    set(_depth 0)      # braces open at file level
    set(_anon -1)      # depth at which the anonymous namespace's contents are
    set(_named_depths) # depths of open named namespaces
    set(_in_comment FALSE)
    foreach(_l IN LISTS _lines)
        # Block comments, strings and characters hold no code.
        if(_in_comment)
            string(FIND "${_l}" "*/" _e)
            if(_e LESS 0)
                continue()
            endif()
            math(EXPR _e "${_e} + 2")
            string(SUBSTRING "${_l}" ${_e} -1 _l)
            set(_in_comment FALSE)
        endif()
        string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" _l "${_l}")
        string(REGEX REPLACE "'([^'\\\\]|\\\\.)+'" "' '" _l "${_l}")
        string(REGEX REPLACE "/\\*.*\\*/" " " _l "${_l}")
        string(REGEX REPLACE "//.*$" "" _l "${_l}")
        string(FIND "${_l}" "/*" _b)
        if(_b GREATER_EQUAL 0)
            string(SUBSTRING "${_l}" 0 ${_b} _l)
            set(_in_comment TRUE)
        endif()

        # A declaration at file level or at the top of the anonymous namespace.
        set(_local FALSE)
        if(_depth EQUAL _anon)
            set(_local TRUE)
        elseif(NOT _named_depths AND _depth EQUAL 0)
            if(_l MATCHES "^(static|const|constexpr|struct|class|union|enum|using|typedef)[ \t]")
                set(_local TRUE)
            endif()
        endif()
        if(_l MATCHES "^#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
            list(APPEND _names "${CMAKE_MATCH_1}")
        elseif(_local AND _l MATCHES "^[A-Za-z_]"
               AND NOT _l MATCHES "^(namespace|using[ \t]+namespace|template|extern|public|private|protected|friend)([^A-Za-z0-9_]|$)"
               AND NOT _l MATCHES "^(class|struct|union|enum)[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*<SEMI>[ \t]*$"
               AND NOT _l MATCHES "^[A-Z][A-Z0-9_]*\\(")
            set(_n "")
            if(_l MATCHES "^(struct|class|union|enum([ \t]+class|[ \t]+struct)?)[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
                set(_n "${CMAKE_MATCH_3}")
            elseif(_l MATCHES "^using[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*="
                   OR _l MATCHES "^typedef[ \t].*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)[ \t]*<SEMI>")
                # An alias may be declared again for the same type: it counts
                # with its text.
                string(REGEX REPLACE "[ \t]+" " " _text "${_l}")
                string(MD5 _sig "${_text}")
                set(_n "${CMAKE_MATCH_1}@${_sig}")
            else()
                # A function or variable: the last name before "(", "=", "{",
                # ";" or "[", unless it is qualified (a member defined here).
                string(REGEX REPLACE "[=({]|<SEMI>|<LB>.*$" "|" _head "${_l}")
                string(FIND "${_head}" "|" _p)
                if(_p GREATER 0)
                    string(SUBSTRING "${_head}" 0 ${_p} _head)
                endif()
                if(_head MATCHES "([A-Za-z_][A-Za-z0-9_:~]*)[ \t]*$")
                    set(_n "${CMAKE_MATCH_1}")
                    if(_n MATCHES "::|^operator$|^~")
                        set(_n "")
                    endif()
                endif()
            endif()
            if(_n AND NOT _n MATCHES "^(const|override|noexcept|final|default|delete)(@|$)")
                list(APPEND _names "${_n}")
            endif()
        endif()

        # Blocks: an anonymous namespace opening at file level, named
        # namespaces, and every other brace.
        if(_l MATCHES "^namespace[ \t]*{" AND _anon EQUAL -1)
            math(EXPR _anon "${_depth} + 1")
        elseif(_l MATCHES "^namespace[ \t]+[A-Za-z_][A-Za-z0-9_:]*[ \t]*{")
            math(EXPR _nd "${_depth} + 1")
            list(APPEND _named_depths ${_nd})
        endif()
        string(REGEX MATCHALL "{" _o "${_l}")
        string(REGEX MATCHALL "}" _c "${_l}")
        list(LENGTH _o _no)
        list(LENGTH _c _nc)
        math(EXPR _depth "${_depth} + ${_no} - ${_nc}")
        if(_depth LESS _anon)
            set(_anon -1)
        endif()
        while(_named_depths)
            list(GET _named_depths -1 _top)
            if(_depth LESS _top)
                list(POP_BACK _named_depths)
            else()
                break()
            endif()
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES _names)
    set(${out} "${_names}" PARENT_SCOPE)
endfunction()

foreach(_t IN LISTS _targets)
    string(REPLACE "|" ";" _f "${_t}")
    list(POP_FRONT _f _target)
    set(_seen)
    set(_repeated)
    foreach(_src IN LISTS _f)
        brc_local_names("${_src}" _names)
        file(RELATIVE_PATH _rel "${CMAKE_CURRENT_LIST_DIR}/.." "${_src}")
        foreach(_entry IN LISTS _names)
            string(REGEX REPLACE "@.*$" "" _n "${_entry}")
            if(DEFINED _where_${_n})
                if(NOT _entry MATCHES "@" OR NOT _entry STREQUAL _first_${_n})
                    list(APPEND _repeated ${_n})
                endif()
            else()
                list(APPEND _seen ${_n})
                set(_first_${_n} "${_entry}")
            endif()
            list(APPEND _where_${_n} "${_rel}")
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES _repeated)
    foreach(_n IN LISTS _repeated)
        string(REPLACE ";" ", " _files "${_where_${_n}}")
        message("${_target}: '${_n}' is local to each of ${_files}")
        math(EXPR _errors "${_errors} + 1")
    endforeach()
    foreach(_n IN LISTS _seen)
        unset(_where_${_n})
        unset(_first_${_n})
    endforeach()
endforeach()
if(_errors GREATER 0)
    message(FATAL_ERROR "${_errors} file-local name(s) repeated within a target. Files of one target "
        "are compiled together when they share a unity batch (BRC_UNITY_BUILD): rename each such name "
        "in all but one of its files.")
endif()
message(STATUS "unity names: every file-local name is unique within its target")
