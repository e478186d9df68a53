#include "shell/screen_reader_setting.h"

#include <gio/gio.h>

namespace {

constexpr char kSchema[] = "org.gnome.desktop.a11y.applications";
constexpr char kKey[] = "screen-reader-enabled";

}  // namespace

bool DesktopScreenReaderEnabled() {
  // g_settings_new aborts the process for a schema that is not installed:
  // look it up first.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return false;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
  if (schema == nullptr) return false;
  const bool hasKey = g_settings_schema_has_key(schema, kKey);
  g_settings_schema_unref(schema);
  if (!hasKey) return false;
  GSettings* settings = g_settings_new(kSchema);
  const bool enabled = g_settings_get_boolean(settings, kKey);
  g_object_unref(settings);
  return enabled;
}
