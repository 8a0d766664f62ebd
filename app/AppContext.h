#pragma once
// Process-wide values every part of the application relies on.  Part of the
// application core (kestrel-appcore), which knows no toolkit: kestrelctl
// links it without any window system.
#include <atomic>
#include <string>

// The device name from config.xml ("Kestrel" until start-up sets it): it
// names the settings folder, the data folder and the instance lock.  Set at
// start-up before other threads run; read from any thread.  The program's
// start-up also hands it to the toolkit's Manager, which keeps a copy.
std::wstring DeviceName();
void SetDeviceName(const std::wstring& name);

// The language in use (an LCID, naming the language file "<id>.lan").  Set
// at start-up; the settings page may change it later.  Read from any thread.
extern std::atomic<int> LanguageId;

// The folder of the shipped files (config.xml, layouts/, language/, skins/).
std::wstring ModuleFolder();

// The per-user data folder of DeviceName(), ending in '/'.
std::wstring UserDataFolder();

// UserDataFolder() + "db": where the settings database lives.
std::wstring DatabaseFolder();
