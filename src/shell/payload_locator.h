#pragma once
// Start-up: finds the payload in the program's own file (runState.ownPath),
// loads the language table and the settings, and derives the run flags.

namespace vzn {

// 0 when the language table and the settings are loaded; otherwise the
// start-up failure (-1, -2, 5 or 7), already reported.
int LocatePayload();

// Cuts "program|parameters" at the first bar: the parameters go to
// `parameters` (a path buffer), the program keeps the text before the bar.
// A bar in first place stays, and without a bar nothing changes.
void SplitAtBar(char* text, char* parameters);

}  // namespace vzn
