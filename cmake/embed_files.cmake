# Writes a C++ source that holds files as byte arrays: for each file
# NAME.EXT the arrays resource_NAME_EXT and resource_NAME_EXT_size in
# namespace resources_data.  Run with -DOUT=file.cpp -DFILES="a|b".
string(REPLACE "|" ";" FILES "${FILES}")
set(text "// Generated from resources/ by cmake/embed_files.cmake.\n#include <cstddef>\n\nnamespace resources_data {\n")
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME)
  string(MAKE_C_IDENTIFIER "resource_${name}" symbol)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n  " bytes "${bytes}")
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(APPEND text "extern const unsigned char ${symbol}[] = {\n  ${bytes}\n};\nextern const size_t ${symbol}_size = ${size};\n")
endforeach()
string(APPEND text "}  // namespace resources_data\n")
file(WRITE ${OUT}.tmp "${text}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
