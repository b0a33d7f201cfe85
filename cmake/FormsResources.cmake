# forms_add_resource(<target> <NAME> <file>): compiles <file> into <target> as the resource NAME,
# found at run time with forms::FindResource("NAME").
# On Windows it goes into the executable's own resources as RCDATA instead, through windres.
set(_FORMS_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResource.cmake)

if(WIN32)
  enable_language(RC)
endif()

function(forms_add_resource target name file)
  get_filename_component(_in ${file} ABSOLUTE)
  if(WIN32)
    set(_rc ${CMAKE_CURRENT_BINARY_DIR}/resources/${target}_${name}.rc)
    file(WRITE ${_rc}.in "${name} RCDATA \"${_in}\"\n")
    configure_file(${_rc}.in ${_rc} COPYONLY)
    set_property(SOURCE ${_rc} APPEND PROPERTY OBJECT_DEPENDS ${_in})
    target_sources(${target} PRIVATE ${_rc})
    return()
  endif()
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/resources/${target}_${name}.cpp)
  add_custom_command(
    OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -DIN=${_in} -DOUT=${_out} -DNAME=${name} -P ${_FORMS_EMBED_SCRIPT}
    DEPENDS ${_in} ${_FORMS_EMBED_SCRIPT}
    COMMENT "Embedding ${name} from ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${_out})
endfunction()
