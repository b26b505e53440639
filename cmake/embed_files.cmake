# Turns every file under a folder into data compiled into the program.
#   cmake -DSRC=<folder> -DOUT=<file.cpp> -P embed_files.cmake
# The generated file defines host::EmbeddedPage() (src/host/page_files.hpp).
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SRC}" "${SRC}/*")
list(SORT files)
set(arrays "")
set(entries "")
set(i 0)
foreach(rel ${files})
  file(READ "${SRC}/${rel}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Lines of 32 bytes keep the file readable for the compiler and people.
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
  # A trailing zero keeps an empty file's array legal; it is not counted.
  string(APPEND arrays "const unsigned char file${i}[] = {\n${bytes}0};\n")
  string(APPEND entries "      {\"${rel}\", std::string_view(reinterpret_cast<const char*>(file${i}), ${size})},\n")
  math(EXPR i "${i} + 1")
endforeach()
if(i EQUAL 0)
  message(FATAL_ERROR "no page files under ${SRC}")
endif()
set(text "// Generated from frontend/dist by cmake/embed_files.cmake; do not edit.
#include \"host/page_files.hpp\"

namespace host {

namespace {

${arrays}
}  // namespace

std::span<const PageFile> EmbeddedPage() {
  static const PageFile files[] = {
${entries}  };
  return files;
}

}  // namespace host
")
file(WRITE "${OUT}" "${text}")
