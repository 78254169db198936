#pragma once
// Every key-down of the window (repeats too), for tools that steer the show from the keyboard.
// Offered by the Linux backend; the program installs no handler, so its keys stay Escape alone.

// Printable keys arrive as their lower-case character ('a', '1', ' '); these others as below.
enum PlatformKeyCode : int {
  platformKeyEscape = 0x100,
  platformKeyLeft,
  platformKeyRight,
  platformKeyHome,
  platformKeyTab,
  platformKeyBackspace,
};

// Installs the handler (null removes it). Escape still reaches the window's quit request as well.
void platformSetKeyHandler(void (*handler)(int key, bool shift));
