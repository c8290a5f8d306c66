# Concatenates the built-in English language files (*.lng under src/) into one
# C++ source that the language manager parses at start-up.
# Inputs: OUT (generated .cpp), FILES (list of .lng files, ;-separated).
set(content "")
foreach(f IN LISTS FILES)
    file(READ "${f}" text)
    string(APPEND content "${text}\n")
endforeach()
string(LENGTH "${content}" len)
file(WRITE "${OUT}.tmp" "${content}")
file(READ "${OUT}.tmp" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUT}.new"
    "// Generated from the built-in language files; do not edit.\n"
    "#include <cstddef>\n"
    "extern const unsigned char kKzBuiltinLangData[] = {${bytes} 0x00};\n"
    "extern const std::size_t kKzBuiltinLangSize = sizeof(kKzBuiltinLangData) - 1;\n")
file(REMOVE "${OUT}.tmp")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.new" "${OUT}")
file(REMOVE "${OUT}.new")
