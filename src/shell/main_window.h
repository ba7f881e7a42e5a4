#pragma once
// The course of a window run: the start prompt and the authenticity step as
// the window opens, then Install, Cancel and Info as the user chooses. The
// front end (ui/front_end.h) presents the window; the decisions are made here.

namespace vzn {

struct Installation;

// Returns when the window has closed; the outcome is in the installation's
// runState.resultCode.
void ShowMainWindow(Installation& installation);

// The window's Cancel: while the setup runs it asks first (false: the run
// goes on waiting). A Cancel once the extraction has begun stops the run with
// RESULT_STOPPED; every Cancel sets abortRequested.
bool CancelRun(Installation& installation);

}  // namespace vzn
