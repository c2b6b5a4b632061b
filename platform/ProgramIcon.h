// The program's icon on its windows (the title bar, the task bar; on X11 the
// window's _NET_WM_ICON), from the same pictures the installed icon theme
// holds. A window manager without the desktop entry knows no other.
#pragma once

class QIcon;

// The icon at 16, 24, 32 and 48 pixels from the pictures drawn for those
// grids, and at 64 and 128 from the scalable one. Rendered here, so no image
// plug-in needs to be installed.
QIcon ProgramIcon();

// Starts rendering the pictures on a thread of their own (a millisecond of
// work at the start-up), which the next ProgramIcon takes. Call once the
// application exists; without it ProgramIcon renders them itself.
void StartRenderingProgramIcon();

// Makes ProgramIcon every window's icon. Call once the application exists.
void InstallProgramIcon();
