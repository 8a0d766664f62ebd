// Kestrel's KWin script: tells Kestrel which program's window is in front,
// so that the keyboard can switch to the profile the user gave that
// program.  Kestrel loads it through KWin's scripting interface while it
// runs and unloads it when it ends; it runs inside KWin, so its calls come
// from KWin's own connection to the session bus, the only one Kestrel
// believes.
//
// Plasma 6 names windows "window" (workspace.windowActivated,
// workspace.activeWindow); Plasma 5 named them "client".

function kestrelProgramOf(window) {
    // The desktop file's name where the program has one (Wayland windows
    // always do), its resource class otherwise (X11 windows).
    var desktopFile = window.desktopFileName ? String(window.desktopFileName) : "";
    return desktopFile !== "" ? desktopFile : String(window.resourceClass || "");
}

function kestrelReport(window) {
    // No window in front (the focus on its way between two): nothing to say.
    if (!window) {
        return;
    }
    callDBus("org.kestrel.Kestrel", "/org/kestrel/Kestrel", "org.kestrel.Focus1", "WindowActivated",
             kestrelProgramOf(window), String(window.caption || ""));
}

if (workspace.windowActivated !== undefined) {
    workspace.windowActivated.connect(kestrelReport);
    kestrelReport(workspace.activeWindow);
} else {
    workspace.clientActivated.connect(kestrelReport);
    kestrelReport(workspace.activeClient);
}
