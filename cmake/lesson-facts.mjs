// The lesson's facts as the compiler sees them, made at build time beside the line table:
//
//   node lesson-facts.mjs CLANG COMPILE_COMMANDS TARGET OBJDUMP DEBUG.wasm TABLE.json FACTS.json
//                         SOURCE_DIR FILE...
//
// Each FILE (paths relative to SOURCE_DIR) that the compile commands of TARGET compile is read
// again by CLANG with the same flags, as its JSON syntax tree; the tree gives the classes, their
// member functions with the lines that each spans, every member call with the static type of its
// object, and the objects and reads that the lesson's code makes. The object code (DEBUG.wasm,
// disassembled by OBJDUMP, and its line table TABLE.json) tells each call's dispatch: a direct
// call, bound when the program was compiled, or an indirect one through the table of virtual
// functions. FACTS.json holds, with names as the source writes them, without the namespace, and
// lines and columns 1-based as clang and the DWARF count them:
//
//   { files: [path...],
//     classes: [{ name, qualified, bases: [name...], polymorphic }],
//     functions: [{ name: 'zilindr::obem', qualified: 'figures::zilindr::obem', class, member,
//                   virtual, overrides: name or null, hides: name or null, file, first, last }],
//     calls: [{ file, line, column, member, function (what lookup found, the static binding),
//               static_type (a class), through: 'pointer' | 'reference' | 'object' | 'this',
//               declared_in, virtual, qualified, dispatch: 'direct' | 'indirect' | null (no code),
//               caller }],
//     reads: [{ file, line, column, into (a field), class (the field's) }],
//     objects: [{ file, line, column, type, storage: 'free store' | 'automatic' | 'static',
//                 name (the variable that holds it, or null) }] }
//
// A call's line and column are those of the call's own instruction in the DWARF (the member's
// name), so that a frame of the trace meets exactly one call; a read's are those of its call of
// read_number.
