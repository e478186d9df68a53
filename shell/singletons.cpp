// The framework's process-wide singletons owned by the shell. Kept apart
// from the classes so that code needing only a pointer links nothing else.
#include "shell/app.h"
#include "shell/game.h"

KoGame* currentGame = nullptr;
c_App* appInstance = nullptr;
c_GameDelegate* gameDelegate = nullptr;
