// The key wait in the page: key presses as the host reports them, judged by the same rule and
// key table as on the Windows console.

#include "console/console.h"
#include "key_press_table.h"
#include "web_host.h"

namespace console {

int wait_for_key()
{
    for (;;) {
        web::KeyPress key{};
        if (web::host_next_key_press(&key) == 0) {
            return 0;
        }
        if (const int code = key_press_code(static_cast<unsigned char>(key.character),
                                            key.virtual_key, key.control_key_state);
            code != 0) {
            return code;
        }
    }
}

} // namespace console
