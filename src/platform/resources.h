#pragma once

// Registers the compiled-in resources (icons, help page, click sounds, test sound). They live in
// the program's static library, whose registration the linker leaves out unless something names
// it: every reader of ":/..." calls this first. Registering twice is harmless.
void registerResources();
