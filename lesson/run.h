#pragma once

namespace demo {

// The demonstration from its start to the key wait: one cone, its dimensions read, its name,
// area and volume printed, then the same object's name, area and volume as a cylinder.
void run();

} // namespace demo
