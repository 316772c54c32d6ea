# The web build's traced program, figures-demo-traced, included by web/CMakeLists.txt: the
# program's own sources built again with their DWARF (-g) and, in the files that define the
# figures' member functions, the compiler's hook at each function's entry, which the module
# imports for its host to trace (web/trace.mjs). It prints the same bytes as figures-demo.
find_program(LLVM_DWARFDUMP NAMES llvm-dwarfdump-19 llvm-dwarfdump REQUIRED)
find_program(LLVM_SYMBOLIZER NAMES llvm-symbolizer-19 llvm-symbolizer REQUIRED)

# The line table's files: the lesson's, vvod.cpp, which defines zilindr::vvod, among them.
set(traced_files ${lesson_files})
set(hooked_files figures/figures.cpp figures/vvod.cpp)

set(traced_sources)
foreach(target figures-demo demo figures)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  list(TRANSFORM sources PREPEND ${folder}/)
  list(APPEND traced_sources ${sources})
endforeach()
add_executable(figures-demo-traced ${traced_sources})
target_link_libraries(figures-demo-traced PRIVATE figures::reader console::console)
target_include_directories(figures-demo-traced PRIVATE ${PROJECT_SOURCE_DIR})
figures_demo_warnings(figures-demo-traced)
target_compile_options(figures-demo-traced PRIVATE -g)
# The hook without arguments (WebAssembly has no return address to give the other one). It goes
# in after inlining, so a function inlined into another has none: -finline-hint-functions inlines
# only what is declared inline, which no figure's function is, so that okr::ploshad keeps its
# hook where obem calls it.
list(TRANSFORM hooked_files PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE hooked_paths)
set_source_files_properties(${hooked_paths} PROPERTIES
  COMPILE_OPTIONS "-finstrument-function-entry-bare;-finline-hint-functions")
set(hook_import ${CMAKE_CURRENT_BINARY_DIR}/trace-hook.imports)
file(WRITE ${hook_import} "__cyg_profile_func_enter_bare\n")
# -O0 at the link: clang would otherwise run wasm-opt itself after it, without -g, which leaves
# the DWARF's addresses stale.
target_link_options(figures-demo-traced PRIVATE -O0 -Wl,--allow-undefined-file=${hook_import})
figures_demo_web_program(figures-demo-traced TRACED)
