/* The resources' data after the rest of the read-only data, those the start reads first: the
   window icon, the splash at the default window's size, the app bar's icons, the icon image, the
   Oswald faces, the note face and the translations sit next to the small read-only data of the
   code; the recordings, the fallback fonts, the larger splash renditions and the drills, which
   the first screen does not read, after them. The resources' names and trees, which every
   lookup walks, stay with the small data. Added to the linker's own layout, not replacing it. */
SECTIONS
{
  .rodata.resources : {
    *qrc_window_icon.cpp.o(.rodata._ZL16qt_resource_data)
    *qrc_splash_icons.cpp.o(.rodata._ZL16qt_resource_data)
    *qrc_app_bar_icons.cpp.o(.rodata._ZL16qt_resource_data)
    *qrc_reedwise_ui.cpp.o(.rodata._ZL16qt_resource_data)
    *qrc_note_face.cpp.o(.rodata._ZL16qt_resource_data)
    *qrc_reedwise_l10n_translations.cpp.o(.rodata._ZL16qt_resource_data)
    *(.rodata._ZL16qt_resource_data)
  }
}
INSERT AFTER .rodata;
