#pragma once

// Screen resolution used to turn model inches into device pixels.
// The values come from the primary screen's logical DPI unless a test or a
// print/export path overrides them for the whole process.
class TmtScreenDpi {
public:
    // Horizontal pixels per inch; measured once from the primary screen.
    static int PixPerInchX();
    // Vertical pixels per inch; read on each call (the form framework's value).
    static int PixPerInchY();
    // Force both values (tests use 96 or 130 so metrics are stable).
    static void SetOverride(int xDpi, int yDpi);
    static void ClearOverride();
};
