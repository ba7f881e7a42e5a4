#pragma once
// Start-up: finds the payload in the program's own file (runState.ownPath),
// loads the language table and the settings, and derives the run flags.

namespace vzn {

struct Installation;

// 0 when the installation's language table and settings are loaded and its
// run flags derived; otherwise the start-up failure (-1, -2, 5 or 7), already
// reported. The program's own file stays open in runState.ownFile.
int LocatePayload(Installation& installation);

// Cuts "program|parameters" at the first bar: the parameters go to
// `parameters` (a path buffer), the program keeps the text before the bar.
// A bar in first place stays, and without a bar nothing changes.
void SplitAtBar(char* text, char* parameters);

}  // namespace vzn
