// Whether the desktop's screen reader is switched on: GNOME's
// org.gnome.desktop.a11y.applications screen-reader-enabled, read through
// GSettings. False where that schema is not installed. The only place that
// names GSettings. Called once at start-up, main thread.
#pragma once

bool DesktopScreenReaderEnabled();
