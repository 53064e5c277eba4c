#pragma once
// The Windows font faces that windows and marks name ("宋体", "SimSun",
// "Arial"), mapped to fonts present on Linux so that Chinese text renders:
// fontconfig would pick a face without Chinese glyphs for some of them.

// Call once at start-up, after the application object exists.
void InstallFontSubstitutions();
