// The tracker's process entry: the shell's start-up with the tracker's
// globals and application object.
#include "shell/startup.h"
#include "ui/sound_engine.h"

int main() { return RunApplication(InitTrackerGlobals, CreateTracker); }
