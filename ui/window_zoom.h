// The tracker's window zoom: every pixel of its 640 x 475 screen shown as a
// z x z block, z from 1 to 4. Create applies the remembered zoom, or on a
// first start (none remembered) the largest one that fits the monitor
// (KoGame::FittingWindowZoom, which is not remembered, so a later first
// start on another screen chooses again). In every transport state, Ctrl +
// Plus (also Ctrl + "=" and the keypad's plus) zooms in one step and Ctrl +
// Minus (also the keypad's minus) out; a changed zoom is remembered
// (ui/remembered_settings.h). Main thread only; the window itself belongs to
// the shell (KoGame::ChangeWindowZoom).
#pragma once

// Create: the remembered or fitting zoom.
void ApplyStartZoom();
// Update: the zoom keys.
void ApplyZoomKeys();
