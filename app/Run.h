// The game's run, the same on every platform: its resources, its one form
// and the message loop until the player closes it.
#pragma once

// Runs the game on the installed platform and shuts the platform down.
void RunQuorl();
