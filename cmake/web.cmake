# Builds the web pages' scripts and style sheets into the program: every file of web/ becomes a
# byte array in a source file generated in the build directory, so that a page the program
# writes is one file that needs nothing else.
#
# Included by the top CMakeLists, this file adds the generated source to varkonix_core. Run with
# cmake -P (WEB_DIR, OUTPUT and FILES set), it writes that source.

if(CMAKE_SCRIPT_MODE_FILE)
  set(body "// Generated from the files of ${WEB_DIR} by cmake/web.cmake; do not edit.\n")
  string(APPEND body "#include <string_view>\n\nnamespace vx::embedded_web {\n\nnamespace {\n")
  set(views "")
  foreach(name IN LISTS FILES)
    string(MAKE_C_IDENTIFIER "${name}" id)
    file(READ "${WEB_DIR}/${name}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " bytes "${bytes}")
    string(APPEND body "constexpr char ${id}_data[] = {\n    ${bytes}};\n")
    string(APPEND views "extern const std::string_view ${id};\n")
    string(APPEND views "const std::string_view ${id}(${id}_data, sizeof ${id}_data);\n")
  endforeach()
  string(APPEND body "\n}  // namespace\n\n${views}\n}  // namespace vx::embedded_web\n")
  file(WRITE "${OUTPUT}.tmp" "${body}")
  file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUTPUT}.tmp")
  return()
endif()

set(varkonix_web_files player.html player.css player.js report.html report.css)
set(web_inputs "")
foreach(name IN LISTS varkonix_web_files)
  list(APPEND web_inputs "${CMAKE_SOURCE_DIR}/web/${name}")
endforeach()
set(embedded_web_source "${CMAKE_BINARY_DIR}/generated/embedded_web.cpp")
add_custom_command(
  OUTPUT "${embedded_web_source}"
  COMMAND "${CMAKE_COMMAND}" -D "WEB_DIR=${CMAKE_SOURCE_DIR}/web" -D "OUTPUT=${embedded_web_source}"
          -D "FILES=${varkonix_web_files}" -P "${CMAKE_CURRENT_LIST_DIR}/web.cmake"
  DEPENDS ${web_inputs} "${CMAKE_CURRENT_LIST_DIR}/web.cmake"
  COMMENT "Embedding the web pages' scripts and styles"
  VERBATIM)
target_sources(varkonix_core PRIVATE "${embedded_web_source}")
