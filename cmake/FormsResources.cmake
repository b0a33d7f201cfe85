# forms_add_resource(<target> <NAME> <file>): compiles <file> into <target> as the resource NAME,
# found at run time with forms::resources::Find("NAME"). The bytes go in as a generated C++ file
# that registers them, unless the backend keeps resources in the executable itself and says how
# by defining forms_backend_add_resource (the same arguments).
set(_FORMS_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResource.cmake)
get_filename_component(_FORMS_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

function(forms_add_resource target name file)
  get_filename_component(_in ${file} ABSOLUTE)
  if(COMMAND forms_backend_add_resource)
    forms_backend_add_resource(${target} ${name} ${_in})
    return()
  endif()
  forms_embed_resource(${target} ${name} ${_in})
endfunction()

# forms_embed_resource(<target> <NAME> <file>): the same, always as a generated C++ file: for
# programs on the headless backend, which keeps nothing in the executable.
function(forms_embed_resource target name file)
  get_filename_component(_in ${file} ABSOLUTE)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/resources/${target}_${name}.cpp)
  add_custom_command(
    OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -DIN=${_in} -DOUT=${_out} -DNAME=${name} -P ${_FORMS_EMBED_SCRIPT}
    DEPENDS ${_in} ${_FORMS_EMBED_SCRIPT}
    COMMENT "Embedding ${name} from ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${_out})
  target_include_directories(${target} PRIVATE ${_FORMS_SOURCE_ROOT})
endfunction()
