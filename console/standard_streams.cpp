/*
 * Each stream is built on first use, so callers during static initialisation find it ready.
 */
#include "console/standard_streams.h"

#include "console/console.h"

namespace console {

TextInput& standard_input()
{
    static TextInput input(read_input);
    return input;
}

TextOutput& standard_output()
{
    static TextOutput output(write_output);
    return output;
}

} // namespace console
