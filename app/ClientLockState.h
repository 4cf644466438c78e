#pragma once
// Whether the client is locked now: windows that could show mail or pages (popups, the web page window,
// pushed notices) ask before they show anything.
namespace ClientLockState {
bool isLocked();
}
