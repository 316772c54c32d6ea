/*
 * Builds the shared text streams on first use and turns their failures into an exit status.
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

int streams_exit_status()
{
    // Only the bad bit is tested, so end of input or a malformed number alone does not count.
    const bool input_failed = (standard_input().state() & TextInput::bad) != 0;
    return (standard_output().failed() ? lost_output_status : 0) |
           (input_failed ? failed_input_status : 0);
}

} // namespace console
