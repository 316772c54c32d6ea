# The run with virtual, included by web/CMakeLists.txt after traced.cmake: the lesson's header made
# over from its AST (header-variants.mjs), the traced program built again over the variant whose
# hidden functions are virtual (figures-demo-virtual, with every table of a traced module), the
# layout of the figures' objects in both traced programs from their DWARF (object-layout.mjs), and
# the compiler's message on the variant that puts `override` on konus::obem while nothing is
# virtual (override-message.mjs), all beside the modules for the page.
# The lesson's header, and its source, which defines its functions.
set(lesson_header ${lesson_figures_files})
list(FILTER lesson_header INCLUDE REGEX "\\.h$")
string(REGEX REPLACE "\\.h$" ".cpp" header_source ${lesson_header})
set(virtual_dir ${CMAKE_CURRENT_BINARY_DIR}/virtual)
set(override_dir ${CMAKE_CURRENT_BINARY_DIR}/override)
set(header_changes ${PROJECT_BINARY_DIR}/figures-demo-virtual.header.json)
set(override_message ${PROJECT_BINARY_DIR}/figures-demo-override.txt)
# The lesson's own folder and those of the libraries that it includes.
set(lesson_includes "-I$<JOIN:$<TARGET_PROPERTY:lesson,INTERFACE_INCLUDE_DIRECTORIES>,$<SEMICOLON>-I>")
set(compile_flags --target=${CMAKE_CXX_COMPILER_TARGET} -std=c++${CMAKE_CXX_STANDARD} ${lesson_includes})

add_custom_command(OUTPUT ${virtual_dir}/${lesson_header} ${override_dir}/${lesson_header} ${header_changes}
  COMMAND ${NODE} ${PROJECT_SOURCE_DIR}/cmake/header-variants.mjs ${PROJECT_SOURCE_DIR} ${lesson_header}
          ${virtual_dir} ${override_dir} ${header_changes} obem
          ${CMAKE_CXX_COMPILER} ${compile_flags}
  DEPENDS ${PROJECT_SOURCE_DIR}/${lesson_header} ${PROJECT_SOURCE_DIR}/cmake/header-variants.mjs
  COMMENT "Making the lesson's header over with virtual, and with override"
  COMMAND_EXPAND_LISTS)
add_custom_target(figures-demo-variants DEPENDS ${virtual_dir}/${lesson_header} ${override_dir}/${lesson_header})

# A variant is compiled in place of the lesson's header under the header's own path (a file system
# overlay), as the lesson's files include it from their own folder, and so that the DWARF, the line
# table, the facts and the compiler's messages name the lesson's file. The objects follow the
# lesson's header, which their dependencies name; a change of header-variants.mjs alone wants a
# clean build of the targets that read a variant.
get_filename_component(header_folder ${PROJECT_SOURCE_DIR}/${lesson_header} DIRECTORY)
get_filename_component(header_name ${lesson_header} NAME)
foreach(variant virtual override)
  set(${variant}_overlay ${CMAKE_CURRENT_BINARY_DIR}/${variant}-overlay.json)
  file(WRITE ${${variant}_overlay} "{ \"version\": 0, \"use-external-names\": false, \"roots\": [{ \"name\": \"${header_folder}\", \"type\": \"directory\", \"contents\": [{ \"name\": \"${header_name}\", \"type\": \"file\", \"external-contents\": \"${${variant}_dir}/${lesson_header}\" }] }] }\n")
endforeach()

# The traced program over the variant with virtual.
figures_demo_program(figures-demo-virtual COMPILE_OPTIONS ${traced_compile_options} -ivfsoverlay ${virtual_overlay}
                                          LINK_OPTIONS ${traced_link_options})
add_dependencies(figures-demo-virtual figures-demo-variants)
figures_demo_web_program(figures-demo-virtual TRACED)

# TARGET.layout.json: the figures of the lesson's header as TARGET's DWARF lays them out.
function(figures_demo_layout target)
  set(layout ${PROJECT_BINARY_DIR}/${target}.layout.json)
  add_custom_command(OUTPUT ${layout}
    COMMAND ${NODE} ${PROJECT_SOURCE_DIR}/cmake/object-layout.mjs ${LLVM_DWARFDUMP}
            $<TARGET_FILE:${target}> ${PROJECT_SOURCE_DIR}/${lesson_header} ${layout}
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/object-layout.mjs
    COMMENT "Reading the layout of the figures from ${target}'s DWARF")
  add_custom_target(${target}-layout ALL DEPENDS ${layout})
endfunction()
figures_demo_layout(figures-demo-traced)
figures_demo_layout(figures-demo-virtual)

# The message that the page shows; none where the function is virtual already.
add_custom_command(OUTPUT ${override_message}
  COMMAND ${NODE} ${PROJECT_SOURCE_DIR}/cmake/override-message.mjs ${override_message}
          ${CMAKE_CXX_COMPILER} ${compile_flags} -ivfsoverlay ${override_overlay} ${header_source}
  DEPENDS ${override_dir}/${lesson_header} ${PROJECT_SOURCE_DIR}/${header_source}
          ${PROJECT_SOURCE_DIR}/cmake/override-message.mjs
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Compiling the lesson with override on a function that is not virtual, for its message"
  COMMAND_EXPAND_LISTS)
add_custom_target(figures-demo-override ALL DEPENDS ${override_message})
