#pragma once
// Faults that stop graphics start-up, told to the user on every channel the program has.

// Writes `text` on a line of its own to the debug channel and standard output, then shows it in an
// "Error" box through graphicsFaultBox.
void reportGraphicsFault(const char* text);

// The box that reportGraphicsFault shows; platformMessageBox unless a test replaces it, since a
// modal box on a display nobody watches would wait forever.
extern void (*graphicsFaultBox)(const char* text, const char* caption);
