#include "shell/startup.h"

#include <GLFW/glfw3.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "audio/gxtk_audio.h"
#include "graphics/graphics_context.h"
#include "graphics/gxtk_graphics.h"
#include "runtime/runtime_error.h"
#include "runtime/stop_request.h"
#include "shell/app.h"
#include "shell/dialog_focus.h"
#include "shell/display_mode.h"
#include "shell/game.h"
#include "shell/input_device.h"
#include "shell/lost_window.h"

void OnGlfwError(int code, const char* description) {
  std::printf("GLFW Error: err=%i, msg=%s\n", code, description ? description : "");
  std::fflush(stdout);
}

void InitGlobals(StartupHook initApplicationGlobals) {
  appInstance = nullptr;
  gameDelegate = nullptr;
  graphicsDevice = nullptr;
  audioDevice = nullptr;
  inputDevice = nullptr;
  displayModeList.clear();
  desktopDisplayMode = nullptr;
  screenWidth = 0;
  screenHeight = 0;
  InitGraphicsContext();
  if (initApplicationGlobals) initApplicationGlobals();
}

namespace {

// Mesa's software renderer (llvmpipe) hands every flush to rasterizer
// threads, one per core. The tracker's frames are small (mostly a few
// changed rows), so waking those threads and waiting for them costs more
// than the pixels do; drawing on the calling thread spends about a tenth
// less CPU while a song plays. Other drivers ignore the variable, and a
// value set by the user is kept.
void PreferSingleThreadedSoftwareRendering() { setenv("LP_NUM_THREADS", "0", 0); }

KoGlfwGame* StartPlatform() {
  PreferSingleThreadedSoftwareRendering();
  glfwSetErrorCallback(OnGlfwError);
  if (!glfwInit()) {
    PrintLine(std::string("glfwInit failed"));
    return nullptr;
  }
  InstallDialogFocusHooks();
  WatchForLostDisplay();
  return new KoTamarindGame();
}

void SetLocale() {
  if (!std::setlocale(LC_CTYPE, "en_US.UTF-8")) std::setlocale(LC_CTYPE, "");
}

// Globals and the application object; a thrown object ends the process.
void CreateApplication(StartupHook initApplicationGlobals, StartupHook createApplication) {
  try {
    InitGlobals(initApplicationGlobals);
    createApplication();
  } catch (ThrowableObject& thrown) {
    glfwTerminate();
    currentGame->ReportUncaught(thrown);
  }
}

}  // namespace

int RunApplication(StartupHook initApplicationGlobals, StartupHook createApplication) {
  KoGlfwGame* game = StartPlatform();
  if (!game) std::exit(-1);
  InstallFatalSignalHandlers();
  InstallStopSignalHandlers();
  SetLocale();
  CreateApplication(initApplicationGlobals, createApplication);
  if (KoGameDelegate* delegate = game->GetDelegate()) {
    game->RunLoop();
    delegate->GameEnd();
  }
  glfwTerminate();
  return 0;
}

KoGlfwGame* StartGameInProcess(StartupHook initApplicationGlobals, StartupHook createApplication) {
  static KoGlfwGame* game = nullptr;
  static bool tried = false;
  if (tried) return game;
  tried = true;
  game = StartPlatform();
  if (!game) return nullptr;
  SetLocale();
  CreateApplication(initApplicationGlobals, createApplication);
  game->OpenWindow(640, 475, WindowDecorated);
  game->GameStart();
  return game;
}
