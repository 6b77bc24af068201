# The few kinds of target that the project is made of.

# What a new device is filled from: data/ and the generated files, next to the programs.
set(TORVI_DATA_DIR ${PROJECT_BINARY_DIR}/data)

add_custom_target(libraries)
add_custom_target(device_data ALL)
add_custom_target(generated_sources)

# torvi_library(NAME [WITHOUT file...] [USES library...]): every source below the current folder, but for main.cpp.
function(torvi_library name)
  cmake_parse_arguments(arg "" "" "WITHOUT;USES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  list(REMOVE_ITEM sources ${arg_WITHOUT} "")
  add_library(${name} STATIC ${sources} ${PROJECT_BINARY_DIR}/empty.cpp)
  target_precompile_headers(${name} REUSE_FROM standard_headers)
  set_property(TARGET ${name} PROPERTY OPTIMIZE_DEPENDENCIES ON)
  target_link_libraries(${name} INTERFACE ${arg_USES})
  add_dependencies(${name} generated_sources)
  add_dependencies(libraries ${name})
endfunction()

# torvi_program(NAME SOURCES file... USES library...)
function(torvi_program name)
  cmake_parse_arguments(arg "" "" "SOURCES;USES" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${arg_USES})
  add_dependencies(${name} device_data)
endfunction()

function(_torvi_generate parent output)
  cmake_parse_arguments(arg "" "" "COMMAND;DEPENDS" ${ARGN})
  cmake_path(GET output PARENT_PATH folder)
  cmake_path(GET output FILENAME name)
  file(MAKE_DIRECTORY ${folder})
  add_custom_command(OUTPUT ${output} COMMAND ${arg_COMMAND} ${output} DEPENDS ${arg_DEPENDS}
                     WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
  add_custom_target(generate_${name} DEPENDS ${output})
  add_dependencies(${parent} generate_${name})
endfunction()

# torvi_generate_source(FOLDER/NAME.inc COMMAND word... DEPENDS file...): a file to #include. The command runs in
# the project's root and gets the path to write as its last argument.
function(torvi_generate_source name)
  _torvi_generate(generated_sources ${PROJECT_BINARY_DIR}/generated/${name} ${ARGN})
endfunction()

# torvi_generate_data(PATH COMMAND word... DEPENDS file...): likewise, a file of the device's data.
function(torvi_generate_data name)
  _torvi_generate(device_data ${TORVI_DATA_DIR}/${name} ${ARGN})
endfunction()
