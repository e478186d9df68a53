/*
 * Applies the start zoom and the zoom keys through currentGame, storing only key changes.
 */
#include "ui/window_zoom.h"

#include "shell/game.h"
#include "shell/input_device.h"
#include "ui/controls.h"
#include "ui/remembered_settings.h"

void ApplyStartZoom() {
  int zoom = RememberedZoom();
  if (zoom == 0) zoom = currentGame->FittingWindowZoom();
  currentGame->ChangeWindowZoom(zoom);
}

void ApplyZoomKeys() {
  int step = 0;
  if (ControlKeyHit(KeyPlus) || ControlKeyHit(KeyNumAdd)) step += 1;
  if (ControlKeyHit(KeyMinus) || ControlKeyHit(KeyNumSubtract)) step -= 1;
  // Plus and minus hit in the same update cancel to 0.
  if (step == 0) return;
  const int before = currentGame->WindowZoom();
  currentGame->ChangeWindowZoom(before + step);
  // Reads the zoom back, so a step that changed nothing isn't stored.
  if (currentGame->WindowZoom() != before) RememberZoom(currentGame->WindowZoom());
}
