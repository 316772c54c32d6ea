# The web build's traced program, figures-demo-traced, included by web/CMakeLists.txt: the
# program's own sources built again with their DWARF (-g) and, in the files of the lesson's code,
# the compiler's hook at each function's entry, which the module imports for its host to trace
# (web/trace.mjs). The page and the Node entry both run it; under Node the hook does nothing.
find_program(LLVM_DWARFDUMP NAMES llvm-dwarfdump-19 llvm-dwarfdump REQUIRED)
find_program(LLVM_SYMBOLIZER NAMES llvm-symbolizer-19 llvm-symbolizer REQUIRED)
find_program(LLVM_OBJCOPY NAMES llvm-objcopy-19 llvm-objcopy REQUIRED)
find_program(LLVM_OBJDUMP NAMES llvm-objdump-19 llvm-objdump REQUIRED)

# The hook, in the lesson's sources (lesson/CMakeLists.txt), without arguments (WebAssembly has no
# return address to give the other one). It goes in after inlining, so a function inlined into
# another would have none: -fno-inline keeps every function of the lesson out of line, also one
# that a teacher defines in its class's body, which the file that calls it compiles (run.cpp too,
# then).
set_property(SOURCE ${lesson_sources} APPEND PROPERTY COMPILE_OPTIONS -finstrument-function-entry-bare -fno-inline)
set(hook_import ${CMAKE_CURRENT_BINARY_DIR}/trace-hook.imports)
file(WRITE ${hook_import} "__cyg_profile_func_enter_bare\n")
# The options of every traced program. -O0 at the link: clang would otherwise run wasm-opt itself
# after it, without -g, which leaves the DWARF's addresses stale.
set(traced_compile_options -g)
set(traced_link_options -O0 -Wl,--allow-undefined-file=${hook_import})
figures_demo_program(figures-demo-traced COMPILE_OPTIONS ${traced_compile_options}
                                         LINK_OPTIONS ${traced_link_options})
figures_demo_web_program(figures-demo-traced TRACED)
