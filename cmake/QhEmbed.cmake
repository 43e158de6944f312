# qh_embed_built_file(<library> <built_target> <copy_path> <path_macro> <sources>...)
#
# Makes <library>, a static library that carries the file <built_target> builds (an executable
# or a module) as bytes: its assembler source includes the file with `.incbin <path_macro>`,
# and its C++ source hands the bytes out. The built file is first copied to <copy_path>, a plain
# path, because CMake 3.25 does not evaluate a generator expression in OBJECT_DEPENDS; the
# assembler source depends on that copy, so the library is rebuilt whenever the file changes.
function(qh_embed_built_file library built_target copy_path path_macro)
  set(sources ${ARGN})
  add_custom_command(OUTPUT ${copy_path}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${built_target}> ${copy_path}
    DEPENDS ${built_target}
    COMMENT "Copying ${built_target} for embedding" VERBATIM)
  add_custom_target(${library}_file ALL DEPENDS ${copy_path})

  add_library(${library} STATIC ${sources})
  target_include_directories(${library} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${library} PRIVATE ${path_macro}="${copy_path}")
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.S$")
      set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS ${copy_path})
    endif()
  endforeach()
  set_target_properties(${library} PROPERTIES AUTOMOC OFF)
  add_dependencies(${library} ${library}_file)
endfunction()
