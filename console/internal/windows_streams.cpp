// The standard streams on Windows: ReadFile and WriteFile on the standard handles. The bytes go
// through unchanged, with no C runtime text mode in between: the program's own text streams
// already drop carriage returns, stop at Ctrl+Z and write each line feed as CR LF.

#include "console/console.h"
#include "keyboard.h"

#include <algorithm>
#include <windows.h>

namespace console {

namespace {
// ReadFile and WriteFile count in DWORDs; larger requests are split.
constexpr std::size_t largest_transfer = 1 << 30;

bool write_all(DWORD standard_handle, std::span<const char> bytes)
{
    const HANDLE handle = GetStdHandle(standard_handle);
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto size = static_cast<DWORD>(std::min(bytes.size(), largest_transfer));
        if (!WriteFile(handle, bytes.data(), size, &written, nullptr) || written == 0) {
            return false;
        }
        bytes = bytes.subspan(written);
    }
    return true;
}
} // namespace

void prepare()
{
    open_keyboard();
}

long read_input(std::span<char> buffer)
{
    DWORD count = 0;
    const auto size = static_cast<DWORD>(std::min(buffer.size(), largest_transfer));
    if (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer.data(), size, &count, nullptr)) {
        return static_cast<long>(count);
    }
    // The writer of a pipe has closed it, or a file has ended: the end of input.
    const DWORD error = GetLastError();
    return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : -1;
}

bool write_output(std::span<const char> bytes)
{
    return write_all(STD_OUTPUT_HANDLE, bytes);
}

void write_error(std::span<const char> bytes)
{
    write_all(STD_ERROR_HANDLE, bytes);
}

} // namespace console
