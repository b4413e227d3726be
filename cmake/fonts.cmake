# Builds the stroked fonts into the program: the .jhf files of Debian's hershey-fonts-data become
# byte arrays in a source file generated in the build directory. Nothing is read from font files
# at run time.
#
# Included by the top CMakeLists, this file adds the generated source to varkonix_core. Run with
# cmake -P (FONT_DIR, OUTPUT and FONTS set), it writes that source.

if(CMAKE_SCRIPT_MODE_FILE)
  set(body "// Generated from the .jhf files of ${FONT_DIR} by cmake/fonts.cmake; do not edit.\n")
  string(APPEND body "#include <string_view>\n\nnamespace vx::embedded_jhf {\n\nnamespace {\n")
  set(views "")
  foreach(font IN LISTS FONTS)
    file(READ "${FONT_DIR}/${font}.jhf" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
    string(APPEND body "constexpr char ${font}_data[] = {\n    ${bytes}};\n")
    string(APPEND views "extern const std::string_view ${font};\n")
    string(APPEND views "const std::string_view ${font}(${font}_data, sizeof ${font}_data);\n")
  endforeach()
  string(APPEND body "\n}  // namespace\n\n${views}\n}  // namespace vx::embedded_jhf\n")
  file(WRITE "${OUTPUT}.tmp" "${body}")
  file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUTPUT}.tmp")
  return()
endif()

set(varkonix_fonts rowmant gothiceng futural rowmans)
find_path(HERSHEY_FONT_DIR rowmant.jhf PATHS /usr/share/hershey-fonts NO_DEFAULT_PATH)
if(NOT HERSHEY_FONT_DIR)
  message(FATAL_ERROR "The Hershey fonts are missing: install Debian's hershey-fonts-data "
                      "(scripts/install-deps does) or set HERSHEY_FONT_DIR to their folder.")
endif()

set(font_files "")
foreach(font IN LISTS varkonix_fonts)
  list(APPEND font_files "${HERSHEY_FONT_DIR}/${font}.jhf")
endforeach()
set(embedded_fonts_source "${CMAKE_BINARY_DIR}/generated/embedded_jhf.cpp")
add_custom_command(
  OUTPUT "${embedded_fonts_source}"
  COMMAND "${CMAKE_COMMAND}" -D "FONT_DIR=${HERSHEY_FONT_DIR}" -D "OUTPUT=${embedded_fonts_source}"
          -D "FONTS=${varkonix_fonts}" -P "${CMAKE_CURRENT_LIST_DIR}/fonts.cmake"
  DEPENDS ${font_files} "${CMAKE_CURRENT_LIST_DIR}/fonts.cmake"
  COMMENT "Embedding the stroked fonts"
  VERBATIM)
target_sources(varkonix_core PRIVATE "${embedded_fonts_source}")
